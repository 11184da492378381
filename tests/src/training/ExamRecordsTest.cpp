// The exam records read from JSON as tables of cases.
#include <gtest/gtest.h>

#include <cstdio>

#include "exam/KpError.h"
#include "exam/KpZResult.h"
#include "exam/KpZTestTrain.h"

namespace {

std::string oneDecimal(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

}  // namespace

TEST(ExamRecords, NumbersTextsAndNullsFollowTheirRules) {
  struct Case {
    Value total;
    long long expected;
  };
  for (const Case& c : {Case{12, 12}, Case{"12", 12}, Case{nullptr, 0}, Case{"", 0}, Case{"7abc", 7}}) {
    EXPECT_EQ(KpZTestTrain::initWithDictionary(Value{{"TotalQuestions", c.total}}).totalQuestions, c.expected)
        << c.total.dump();
  }
  struct Score {
    Value score;
    std::string shown;
  };
  for (const Score& c : {Score{87.5, "87.5"}, Score{"90", "90.0"}, Score{86.7, "86.7"}, Score{nullptr, "0.0"}}) {
    const double stored = KpZResult::initWithDictionary(Value{{"Score", c.score}}).score;
    EXPECT_EQ(oneDecimal(stored), c.shown) << c.score.dump();
  }
  // A score is a single-precision value widened.
  EXPECT_EQ(KpZResult::initWithDictionary(Value{{"Score", 86.7}}).score, static_cast<double>(86.7f));

  // Text fields: missing and null are both empty, numbers read as their decimal text.
  const auto q = KpZTestTrainQuestion::initWithDictionary(
      Value{{"QuestionContent", nullptr}, {"StudentExaminationQuestionId", 501}, {"Analysis", "why"}});
  EXPECT_EQ(q.questionContent, "");
  EXPECT_EQ(q.Img, "");
  EXPECT_EQ(q.studentExaminationQuestionId, "501");
  EXPECT_EQ(q.analysis, "why");
  EXPECT_EQ(KpZTestTrainQuestionAnwser::initWithDictionary(Value{{"BlankIndex", -1}}).blankIndex, "-1");
}

TEST(ExamRecords, ListsKeepTheServersOrderAndNullsGiveEmptyLists) {
  EXPECT_TRUE(KpZTestTrain::initWithDictionary(Value{{"apiQuestionGroupList", nullptr}}).questionGroupListArray.empty());
  EXPECT_TRUE(KpZTestTrain::initWithDictionary(Value{{"apiQuestionGroupList", Value::array()}}).questionGroupListArray.empty());
  EXPECT_TRUE(KpZTestTrain::initWithDictionary(Value("not an object")).questionGroupListArray.empty());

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

TEST(ExamRecords, ResultsAndFollowUps) {
  const Value points = {{{"KnowledgePointCategoryId", "KPC001"}, {"KnowledgePointCategoryName", "一般现在时"}}};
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

  EXPECT_EQ(WrongVideo::initWithDictionary(Value{{"Video", nullptr}}).Video, "返回为空");
  EXPECT_EQ(WrongVideo::initWithDictionary(Value::object()).Video, "");
  EXPECT_EQ(WrongVideo::initWithDictionary(Value{{"Video", "KPV0001"}}).Video, "KPV0001");

  EXPECT_EQ(KpError::initWithDictionary(Value{{"TotalQuestions", 3}}).errorCount, "3");
  EXPECT_EQ(KpError::initWithDictionary(Value{{"TotalQuestions", "4"}, {"ErrorDateTime", "2026-12-01"}}).errorTime,
            "2026-12-01");
  // The error book's records keep what the server sent, nulls included.
  EXPECT_TRUE(ErrorTitle::initWithDict(Value{{"QuestionId", nullptr}}).qusetid.is_null());
  EXPECT_EQ(KpEasyError::initWithDict(Value{{"ErrorRate", 0.25}}).rate, 0.25);
}
