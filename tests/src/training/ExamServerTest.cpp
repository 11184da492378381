// The demo server's exam store over loopback: handing out, storing, scoring, the checks.
#include "TrainingFixture.h"

#include <set>

namespace {

// The questions of a test reply in order, with their group index.
struct Item {
  std::size_t group;
  Value question;
};
// Flattens the groups into one list, group by group and in the server's order within each group,
// so items[k] is the k-th question of the whole test.
std::vector<Item> questionsOf(const Value& data) {
  std::vector<Item> out;
  const Value& groups = valueFor(data, "apiQuestionGroupList");
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (const auto& q : groups[g]["apiQuestionList"]) out.push_back({g, q});
  }
  return out;
}

}  // namespace

// Empty subclass, so these tests run under their own name on the shared fixture that provides
// api() and dbText().
class ExamServerTest : public TrainingTest {};

TEST_F(ExamServerTest, WeeklyTestIsScoredByTheJudgingRulesAndASubmitRepeats) {
  // A fresh weekly test for week 1 of plan 11 starts at group 0 with IsShow true and ten groups.
  const Value et = api("GET", "/Examination/ET", {{"Type", "9"}, {"WeekIndex", "1"}, {"TeachingPlanId", "11"}});
  ASSERT_TRUE(et["success"].get<bool>()) << et.dump();
  const Value& data = et["data"];
  EXPECT_EQ(data["GroupIndex"], 0);
  EXPECT_EQ(data["IsShow"], true);
  EXPECT_EQ(data["apiQuestionGroupList"].size(), 10u);
  const auto items = questionsOf(data);
  // Answerable: choice, fill-in and drag questions; a dictation word in a test is only text.
  long long answerable = 0;
  // Only question types 1, 3, 11 and 15 count toward TotalQuestions; the other kinds in the paper
  // are left out of the total.
  for (const auto& i : items) {
    const auto type = i.question["QuestionType"].get<long long>();
    if (type == 1 || type == 3 || type == 11 || type == 15) ++answerable;
  }
  EXPECT_EQ(data["TotalQuestions"], answerable);

  // Posts one answer for question q. idField lets a call send the id under a differently cased
  // key, which the server must accept alike.
  auto post = [&](const Value& q, const std::string& answer, const char* idField = "studentExaminationQuestionId") {
    return api("POST", "/Examination/SubmitStudentExaminationQuestion",
               {{idField, q["StudentExaminationQuestionId"]}, {"questionSubmitAnswerStr", answer}});
  };
  // The indices rely on the seeded paper's order: item 0 is a picture choice, item 2 a three-blank
  // fill-in and item 4 a drag question with three chips.
  const Value& choice = items[0].question;  // picture options, the first is right
  const Value& fill = items[2].question;    // apple^apples / is / red
  const Value& dragThree = items[4].question;
  ASSERT_EQ(fill["apiQuestionAnswerList"].size(), 3u);
  const std::string right = choice["apiQuestionAnswerList"][0]["QuestionAnswerId"].get<std::string>();
  EXPECT_TRUE(post(choice, right)["success"].get<bool>());
  // The first answer stands: the same again is taken (the field name's case does not matter),
  // another is refused with the stored one.
  EXPECT_TRUE(post(choice, right, "StudentExaminationQuestionId")["success"].get<bool>());
  // A different option after a stored one is refused with code 409, and data.MyAnswer returns the
  // answer stored first.
  const Value later = post(choice, choice["apiQuestionAnswerList"][1]["QuestionAnswerId"].get<std::string>());
  EXPECT_FALSE(later["success"].get<bool>());
  EXPECT_EQ(later["code"], 409);
  EXPECT_EQ(later["message"], "这道题已经作答");
  EXPECT_EQ(later["data"]["MyAnswer"], right);
  const auto blank = [&](int i) { return fill["apiQuestionAnswerList"][i]["QuestionAnswerId"].get<std::string>(); };
  // Fill-in answers are "answerId|text", one post per blank. Each blank keeps its first answer, so
  // a second text for blank 0 gets 409 with the first one back.
  post(fill, blank(0) + "|apple^apples");
  const Value otherBlank = post(fill, blank(0) + "|pear");
  EXPECT_EQ(otherBlank["code"], 409);
  EXPECT_EQ(otherBlank["data"]["MyAnswer"], blank(0) + "|apple^apples");
  // The surrounding spaces are trimmed before judging, so " is " still scores right, as the
  // verdict read back later shows.
  post(fill, blank(1) + "| is ");
  post(fill, blank(2) + "|red");
  // Each chip goes to the blank its own BlankIndex names, as "chipId|index", which makes the drag
  // question right.
  for (int i = 0; i < 3; ++i) {
    const Value& chip = dragThree["apiQuestionAnswerList"][i];
    post(dragThree, chip["QuestionAnswerId"].get<std::string>() + "|" + std::to_string(chip["BlankIndex"].get<int>()));
  }
  // Refused: an option of another question, a chip without a number, a foreign id.
  EXPECT_FALSE(post(choice, blank(0))["success"].get<bool>());
  EXPECT_FALSE(post(dragThree, dragThree["apiQuestionAnswerList"][0]["QuestionAnswerId"].get<std::string>() + "|x")["success"].get<bool>());
  EXPECT_FALSE(api("POST", "/Examination/SubmitStudentExaminationQuestion",
                   {{"studentExaminationQuestionId", "1 OR 1=1"}, {"questionSubmitAnswerStr", "1"}})["success"].get<bool>());

  // Submitting returns the attempt's id, and a second submit also succeeds with the same id rather
  // than failing.
  const std::string attempt = data["StudentExaminationId"];
  const Value submit = api("POST", "/Examination/SubmitStudentExamination", {{"studentExaminationId", attempt}});
  ASSERT_TRUE(submit["success"].get<bool>()) << submit.dump();
  EXPECT_EQ(submit["data"], attempt);
  const Value again = api("POST", "/Examination/SubmitStudentExamination", {{"studentExaminationId", attempt}});
  EXPECT_TRUE(again["success"].get<bool>());
  EXPECT_EQ(again["data"], attempt);
  // Nothing more goes into a submitted attempt.
  EXPECT_FALSE(post(choice, choice["apiQuestionAnswerList"][1]["QuestionAnswerId"].get<std::string>())["success"].get<bool>());

  const Value result = api("POST", "/Examination/ShowSubmitStudentExamination", {{"studentExaminationId", attempt}});
  ASSERT_TRUE(result["success"].get<bool>());
  char expected[16];
  // Three questions were answered right (choice, fill-in and drag), so the score is 100 × 3 /
  // answerable at one decimal; with 8 answerable it would print 37.5.
  std::snprintf(expected, sizeof expected, "%.1f", 100.0 * 3 / static_cast<double>(answerable));
  char got[16];
  std::snprintf(got, sizeof got, "%.1f", result["data"]["Score"].get<double>());
  EXPECT_STREQ(got, expected);
  EXPECT_EQ(result["data"]["StudentName"], "小明");
  // The result's question list holds every question of the paper, not only the answerable ones.
  EXPECT_EQ(result["data"]["ExaminationQuestionModel"]["studentExaminationQuestionList"].size(), items.size());
  EXPECT_FALSE(result["data"]["questionKnowledgePointCategoryList"].empty());

  // Browsing the submitted weekly test shows the stored verdicts.
  const Value browse = api("GET", "/Examination/ET", {{"Type", "9"}, {"WeekIndex", "1"}, {"TeachingPlanId", "11"}});
  // Browsing after the submit turns IsShow off and returns the stored verdicts: 1 for the three
  // answered questions, and 0 for item 3, which got no answer.
  EXPECT_EQ(browse["data"]["IsShow"], false);
  const auto stored = questionsOf(browse["data"]);
  EXPECT_EQ(stored[0].question["IsCorrect"], 1);
  EXPECT_EQ(stored[2].question["IsCorrect"], 1);
  EXPECT_EQ(stored[4].question["IsCorrect"], 1);
  EXPECT_EQ(stored[3].question["IsCorrect"], 0);
}

TEST_F(ExamServerTest, HandsOutByKindAndChecksEveryId) {
  // The pupil's open attempt resumes at its first unanswered group.
  const std::string item = dbText("SELECT key_item FROM exam_papers WHERE id = 500");
  const Value resume = api("GET", "/Examination/ET",
                           {{"Type", "5"}, {"TeachingTaskId", "1111"}, {"TeachingTaskItemId", item},
                            {"ClassTextBookIdOrMyTextBookId", "1"}});
  ASSERT_TRUE(resume["success"].get<bool>()) << resume.dump();
  // The pupil already has open attempt 9001 here, so the reply resumes it at group 2 with its 3
  // questions instead of starting a new one.
  EXPECT_EQ(resume["data"]["StudentExaminationId"], "9001");
  EXPECT_EQ(resume["data"]["GroupIndex"], 2);
  EXPECT_EQ(resume["data"]["TotalQuestions"], 3);

  // A redo of the submitted passage answers the passage page's record.
  const Value redo = api("GET", "/Examination/ET", {{"Type", "15"}, {"StudentExaminationId", "9003"}});
  ASSERT_TRUE(redo["success"].get<bool>());
  EXPECT_EQ(redo["data"]["RedoQuestionsDiscourse"], true);
  EXPECT_EQ(redo["data"]["Name"], "My Day");
  EXPECT_EQ(redo["data"]["QuestionList"].size(), 2u);
  EXPECT_EQ(redo["data"]["QuestionList"][1]["AnswerList"][0]["Content"], "football,soccer");

  struct Case {
    Value fields;
    bool found;
  };
  // Each row gives the fields for one paper kind and whether a paper is found. The misses are a
  // question id with no paper, a week without a test, an unknown attempt, an attempt id that is
  // not a plain number, type 3 and the unknown type 42.
  const Case cases[] = {
      {{{"Type", "7"}, {"KnowledgePointCategory", "KPC002"}}, true},
      {{{"Type", "11"}, {"KnowledgePointCategory", "KPC001"}, {"QuestionId", "1"}}, true},
      {{{"Type", "11"}, {"KnowledgePointCategory", "KPC001"}, {"QuestionId", "2"}}, false},
      {{{"Type", "13"}, {"FreiarbeitId", "1"}}, true},
      {{{"Type", "17"}, {"TeachingTaskId", dbText("SELECT key_task FROM exam_papers WHERE id = 10")},
        {"ClassTextBookIdOrMyTextBookId", "1"}},
       true},
      {{{"Type", "9"}, {"WeekIndex", "9"}, {"TeachingPlanId", "11"}}, false},
      {{{"Type", "15"}, {"StudentExaminationId", "999999"}}, false},
      {{{"Type", "15"}, {"StudentExaminationId", "9003 OR 1=1"}}, false},
      {{{"Type", "3"}, {"ChallengeId", "1"}}, false},
      {{{"Type", "42"}}, false},
  };
  for (const auto& c : cases) {
    const Value reply = api("GET", "/Examination/ET", c.fields);
    EXPECT_EQ(reply["success"].get<bool>(), c.found) << c.fields.dump() << " -> " << reply.dump();
    // Every found paper in the table must carry at least one group.
    if (c.found) { EXPECT_FALSE(reply["data"]["apiQuestionGroupList"].empty()); }
  }
  // The direct exercise has twelve questions.
  const Value direct = api("GET", "/Examination/ET",
                           {{"Type", "17"},
                            {"TeachingTaskId", dbText("SELECT key_task FROM exam_papers WHERE id = 10")},
                            {"ClassTextBookIdOrMyTextBookId", "1"}});
  EXPECT_EQ(direct["data"]["TotalQuestions"], 12);

  // Knowledge point KPC001 has two videos, the first being KPV0001. KPC003 has none, and its reply
  // carries empty data with an explanatory message.
  const Value videos = api("GET", "/TeachingTask/KnowledgePointCategoryVideoList", {{"KnowledgePointCategoryId", "KPC001"}});
  ASSERT_EQ(videos["data"].size(), 2u);
  EXPECT_EQ(videos["data"][0]["Video"], "KPV0001");
  const Value none = api("GET", "/TeachingTask/KnowledgePointCategoryVideoList", {{"KnowledgePointCategoryId", "KPC003"}});
  EXPECT_TRUE(none["data"].empty());
  EXPECT_EQ(none["message"], "该知识点暂无视频");
}

TEST_F(ExamServerTest, OnlyAnswerableQuestionsCountAsWrong) {
  // The weekly test holds a speaking question and a dictation word beside the answerable kinds.
  const Value et = api("GET", "/Examination/ET", {{"Type", "9"}, {"WeekIndex", "1"}, {"TeachingPlanId", "11"}});
  ASSERT_TRUE(et["success"].get<bool>()) << et.dump();
  const auto items = questionsOf(et["data"]);
  const Value& choice = items[0].question;  // its first option is right
  // Only the choice question is answered, with its right first option, and every other question
  // stays open.
  api("POST", "/Examination/SubmitStudentExaminationQuestion",
      {{"studentExaminationQuestionId", choice["StudentExaminationQuestionId"]},
       {"questionSubmitAnswerStr", choice["apiQuestionAnswerList"][0]["QuestionAnswerId"]}});
  // Splits the questions: kinds other than 1, 3, 11 and 15 go to notAnswerable, and every
  // answerable one except the answered choice goes to wrong.
  std::set<std::string> wrong, notAnswerable;
  for (const auto& i : items) {
    const auto type = i.question["QuestionType"].get<long long>();
    const std::string id = i.question["StudentExaminationQuestionId"];
    if (type != 1 && type != 3 && type != 11 && type != 15) {
      notAnswerable.insert(id);
    } else if (id != choice["StudentExaminationQuestionId"]) {
      wrong.insert(id);  // left open
    }
  }
  // Exactly two questions fall outside the answerable kinds.
  ASSERT_EQ(notAnswerable.size(), 2u);
  const std::string attempt = et["data"]["StudentExaminationId"];
  ASSERT_TRUE(api("POST", "/Examination/SubmitStudentExamination", {{"studentExaminationId", attempt}})["success"].get<bool>());

  // The weak points' wrong questions together are exactly the answerable ones not answered right.
  const Value result = api("POST", "/Examination/ShowSubmitStudentExamination", {{"studentExaminationId", attempt}});
  // Gathers the questions each weak point lists as wrong, and each point must list at least one.
  // Their union must equal wrong, so neither the right choice nor the non-answerable questions
  // appear.
  std::set<std::string> listed;
  for (const auto& point : result["data"]["questionKnowledgePointCategoryList"]) {
    const Value questions = api("POST", "/Examination/ShowStudentExaminationKnowlegePointCategoryQuestions",
                                {{"studentExaminationId", attempt}, {"KnowledgePointCategoryID", point["KnowledgePointCategoryId"]}});
    EXPECT_FALSE(questions["data"]["studentExaminationQuestionList"].empty()) << point.dump();
    for (const auto& q : questions["data"]["studentExaminationQuestionList"]) listed.insert(q["StudentExaminationQuestionId"].get<std::string>());
  }
  EXPECT_EQ(listed, wrong);
  // The result's number list still holds every question of the attempt.
  EXPECT_EQ(result["data"]["ExaminationQuestionModel"]["studentExaminationQuestionList"].size(), items.size());
}
