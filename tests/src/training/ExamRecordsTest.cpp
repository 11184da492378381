// The exam records read from JSON as tables of cases.
#include <gtest/gtest.h>

#include <cstdio>

#include "exam/KpError.h"
#include "exam/KpZResult.h"
#include "exam/KpZTestTrain.h"

namespace {

// Scores are compared through their one-decimal printout, so a value kept at single precision,
// such as 86.7f widened to double, still shows as "86.7" though it is not equal to the double
// 86.7.
std::string oneDecimal(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

}  // namespace

// Each row pairs a raw JSON value with what the record stores, and the dump after << names the
// failing input.
TEST(ExamRecords, NumbersTextsAndNullsFollowTheirRules) {
  struct Case {
    Value total;
    long long expected;
  };
  // A number and numeric text both give 12, null and the empty text give 0, and "7abc" gives 7, so
  // only the leading digits are read.
  for (const Case& c : {Case{12, 12}, Case{"12", 12}, Case{nullptr, 0}, Case{"", 0}, Case{"7abc", 7}}) {
    EXPECT_EQ(KpZTestTrain::initWithDictionary(Value{{"TotalQuestions", c.total}}).totalQuestions, c.expected)
        << c.total.dump();
  }
  struct Score {
    Value score;
    std::string shown;
  };
  // The text "90" is read as the number 90 and prints "90.0", and a null score stores 0 and prints
  // "0.0".
  for (const Score& c : {Score{87.5, "87.5"}, Score{"90", "90.0"}, Score{86.7, "86.7"}, Score{nullptr, "0.0"}}) {
    const double stored = KpZResult::initWithDictionary(Value{{"Score", c.score}}).score;
    EXPECT_EQ(oneDecimal(stored), c.shown) << c.score.dump();
  }
  // A score is a single-precision value widened.
  EXPECT_EQ(KpZResult::initWithDictionary(Value{{"Score", 86.7}}).score, static_cast<double>(86.7f));

  // Text fields: missing and null are both empty, numbers read as their decimal text.
  const auto q = KpZTestTrainQuestion::initWithDictionary(
      Value{{"QuestionContent", nullptr}, {"StudentExaminationQuestionId", 501}, {"Analysis", "why"}});
  // QuestionContent sent as null and Img not sent at all both end as the empty string.
  EXPECT_EQ(q.questionContent, "");
  EXPECT_EQ(q.Img, "");
  // The number 501 is stored as its decimal text, and a negative number keeps its sign, as
  // BlankIndex -1 becomes "-1".
  EXPECT_EQ(q.studentExaminationQuestionId, "501");
  EXPECT_EQ(q.analysis, "why");
  EXPECT_EQ(KpZTestTrainQuestionAnwser::initWithDictionary(Value{{"BlankIndex", -1}}).blankIndex, "-1");
}

// A null list, an empty array and a top level that is not an object all give an empty group list
// instead of failing.
TEST(ExamRecords, ListsKeepTheServersOrderAndNullsGiveEmptyLists) {
  EXPECT_TRUE(KpZTestTrain::initWithDictionary(Value{{"apiQuestionGroupList", nullptr}}).questionGroupListArray.empty());
  EXPECT_TRUE(KpZTestTrain::initWithDictionary(Value{{"apiQuestionGroupList", Value::array()}}).questionGroupListArray.empty());
  EXPECT_TRUE(KpZTestTrain::initWithDictionary(Value("not an object")).questionGroupListArray.empty());

  // The first group holds one question carrying both apiQuestionAnswerList and AnswerList, which
  // go to separate fields. The second group has only a stem type, given as text.
  const auto test = KpZTestTrain::initWithDictionary(Value{
      {"apiQuestionGroupList",
       {{{"QuestionStemType", 7},
         {"apiQuestionList",
          {{{"apiQuestionAnswerList", {{{"Content", "a"}}, {{"Content", "b"}}}},
            {"AnswerList", {{{"Content", "c"}}}}}}}},
        {{"QuestionStemType", "13"}}}}});
  ASSERT_EQ(test.questionGroupListArray.size(), 2u);
  EXPECT_EQ(test.questionGroupListArray[1].questionStemType, 13);
  const auto& question = test.questionGroupListArray[0].qusetionListArray.at(0);
  ASSERT_EQ(question.questionAnswerListArray.size(), 2u);
  EXPECT_EQ(question.questionAnswerListArray[1].content, "b");
  ASSERT_EQ(question.answerList.size(), 1u);
  EXPECT_EQ(question.answerList[0].content, "c");
}

// A test read from its reply's text reads each group when it is asked for, to the same records
// as a reply decoded whole; text with brackets and quotes inside strings does not mislead it.
TEST(ExamRecords, AReplysTextIsReadAGroupAtATime) {
  // A long stem whose quotes, backslashes, brackets and commas fall at every place of a block.
  std::string stem;
  // Piece i is i % 7 x's followed by seven characters: quote, ], }, comma, [, { and backslash.
  // Across 40 pieces the special characters start at offsets 0 through 6 in turn, giving 395
  // characters before escaping.
  for (int i = 0; i < 40; ++i) stem += std::string(static_cast<std::size_t>(i % 7), 'x') + "\"]},[{\\";
  // The group list has a null second slot, and the "After" key behind the list checks that reading
  // resumes correctly past it.
  const Value data{{"StudentExaminationId", "77"},
                   {"TotalQuestions", 3},
                   {"GroupIndex", 1},
                   {"apiQuestionGroupList",
                    {{{"QuestionStemType", 5}, {"QuestionStemContent", stem}, {"apiQuestionList", {{{"QuestionContent", "q1"}}}}},
                     nullptr,
                     {{"QuestionStemType", "13"},
                      {"apiQuestionList",
                       {{{"QuestionContent", "}]\\"}, {"apiQuestionAnswerList", {{{"Content", "x"}}, {{"Content", "y"}}}}}}}}}},
                   {"After", "the list"}};
  const Value reply{{"code", 0}, {"data", data}};
  auto read = KpZTestTrain::initWithReplyText(reply.dump(2));
  ASSERT_TRUE(read);
  // The kept reply has its group list emptied while the keys before and after the list stay as
  // sent; the groups live in the test record instead.
  EXPECT_EQ(read->reply["data"]["apiQuestionGroupList"], Value::array());
  EXPECT_EQ(read->reply["data"]["After"], "the list");
  EXPECT_EQ(read->reply["data"]["GroupIndex"], 1);
  auto& test = read->test;
  EXPECT_EQ(test.studentExaminationId, "77");
  // All three slots exist, the null one included, but none is decoded yet, so the || chain is
  // false only if every slot is unread.
  ASSERT_EQ(test.questionGroupListArray.size(), 3u);
  EXPECT_FALSE(test.groupRead(0) || test.groupRead(1) || test.groupRead(2));
  // Asking for group 2 decodes that group alone: its text stem type "13" becomes 13, and group 0
  // stays unread.
  EXPECT_EQ(test.group(2).questionStemType, 13);
  EXPECT_TRUE(test.groupRead(2));
  EXPECT_FALSE(test.groupRead(0));

  // Once every group is decoded, each must match an eager decode of the same data field by field,
  // including the null slot at index 1.
  test.readAllGroups();
  const auto whole = KpZTestTrain::initWithDictionary(data);
  for (std::size_t g = 0; g < 3; ++g) {
    const auto& lazy = test.questionGroupListArray[g];
    const auto& eager = whole.questionGroupListArray[g];
    EXPECT_EQ(lazy.questionStemType, eager.questionStemType) << g;
    EXPECT_EQ(lazy.questionStemContent, eager.questionStemContent) << g;
    ASSERT_EQ(lazy.qusetionListArray.size(), eager.qusetionListArray.size()) << g;
    for (std::size_t q = 0; q < lazy.qusetionListArray.size(); ++q) {
      EXPECT_EQ(lazy.qusetionListArray[q].questionContent, eager.qusetionListArray[q].questionContent);
      EXPECT_EQ(lazy.qusetionListArray[q].questionAnswerListArray.size(), eager.qusetionListArray[q].questionAnswerListArray.size());
    }
  }
  // The raw reply text is kept unchanged beside the parsed parts.
  EXPECT_EQ(*read->text, reply.dump(2));
  auto compact = KpZTestTrain::initWithReplyText(reply.dump());
  ASSERT_TRUE(compact);
  ASSERT_EQ(compact->test.questionGroupListArray.size(), 3u);
  // The compact text must give back the stem with every quote, backslash and bracket intact, and
  // also a content that itself ends in }] and a backslash.
  EXPECT_EQ(compact->test.group(0).questionStemContent, stem);
  EXPECT_EQ(compact->test.group(2).qusetionListArray.at(0).questionContent, "}]\\");

  // A reply without groups is read whole; text that is no JSON object, or breaks off, is no reply.
  auto plain = KpZTestTrain::initWithReplyText(R"({"code":1,"message":"暂无试题","data":null})");
  // A reply whose data is null has no group list, so it is parsed whole and gives an empty test.
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->reply["message"], "暂无试题");
  EXPECT_TRUE(plain->test.questionGroupListArray.empty());
  // Refused: markup, empty text, a top-level array, text cut off after a comma inside the list,
  // and text lacking the outer object's closing brace with a ] inside a string.
  for (const char* broken : {"<html>", "", "[1,2]", R"({"data":{"apiQuestionGroupList":[{"a":1},)",
                             R"({"data":{"apiQuestionGroupList":[{"a":"]"}]})"}) {
    EXPECT_FALSE(KpZTestTrain::initWithReplyText(broken)) << broken;
  }
}

TEST(ExamRecords, ResultsAndFollowUps) {
  const Value points = {{{"KnowledgePointCategoryId", "KPC001"}, {"KnowledgePointCategoryName", "一般现在时"}}};
  // A null model and a model with a null question list both give no questions, while the
  // weak-point list is still read on its own.
  for (const Value& model : {Value(nullptr), Value{{"studentExaminationQuestionList", nullptr}}}) {
    const auto r = KpZResult::initWithDictionary(
        Value{{"ExaminationQuestionModel", model}, {"questionKnowledgePointCategoryList", points}});
    EXPECT_TRUE(r.studentExaminationQuestionList.empty());
    ASSERT_EQ(r.wrongResultArray.size(), 1u);
    EXPECT_EQ(r.wrongResultArray[0].KnowledgePointCategoryName, "一般现在时");
  }
  const auto withNumbers = KpZResult::initWithDictionary(Value{
      {"ExaminationQuestionModel",
       {{"studentExaminationQuestionList", {{{"StudentExaminationQuestionId", "9"}, {"No", 3}}}}}}});
  ASSERT_EQ(withNumbers.studentExaminationQuestionList.size(), 1u);
  EXPECT_EQ(withNumbers.studentExaminationQuestionList[0].noText(), "3");

  // A null Video becomes a fixed non-empty text while a missing key gives the empty string, unlike
  // the question text fields, where null and missing agree.
  EXPECT_EQ(WrongVideo::initWithDictionary(Value{{"Video", nullptr}}).Video, "返回为空");
  EXPECT_EQ(WrongVideo::initWithDictionary(Value::object()).Video, "");
  EXPECT_EQ(WrongVideo::initWithDictionary(Value{{"Video", "KPV0001"}}).Video, "KPV0001");

  // The error count comes from TotalQuestions and is kept as text.
  EXPECT_EQ(KpError::initWithDictionary(Value{{"TotalQuestions", 3}}).errorCount, "3");
  EXPECT_EQ(KpError::initWithDictionary(Value{{"TotalQuestions", "4"}, {"ErrorDateTime", "2026-12-01"}}).errorTime,
            "2026-12-01");
  // The error book's records keep what the server sent, nulls included.
  EXPECT_TRUE(ErrorTitle::initWithDict(Value{{"QuestionId", nullptr}}).qusetid.is_null());
  EXPECT_EQ(KpEasyError::initWithDict(Value{{"ErrorRate", 0.25}}).rate, 0.25);
}
