// The passage (code 4) and dictation (code 8) items of the class's first task, answered into the
// asking pupil's own attempt: answers holding "," and "|", scoring, resubmit, the question list
// of a dictation, and what another pupil or a closed attempt gets.
#include "server/DemoApiFixture.h"

namespace {

// Every test runs as one logged-in pupil against the demo server. Items are fetched by asking for
// the one after a known id, and answers go to the attempt each fetch hands out.
class ExamItemServerTest : public DemoApi {
 protected:
  // The token is made once per test, and every request below sends it unless a test logs in
  // another pupil.
  void SetUp() override {
    DemoApi::SetUp();
    pupil = loggedInToken(kPupil);
  }

  // The item after `current` of the class's week-1 task 1111 (items 11111..11118 by code).
  Value item(long long current) {
    // bType 1 with Type Next asks for the class textbook's item that follows `current`. With ids
    // ordered by code, 11113 leads to 11114 and 11117 to 11118.
    return userGet("/api/TextBook/TeachingTaskItem", pupil,
                   {{"bType", "1"}, {"Type", "Next"}, {"TeachingTaskId", "1111"},
                    {"ClassTextBookIdOrMyTextBookId", "1"}, {"TeachingTaskItemId", std::to_string(current)}});
  }
  Value passage() { return item(11113); }
  Value dictation() { return item(11117); }

  // Sends the fields as a multipart form and puts the token in both the header and the form, then
  // unwraps the reply into its JSON envelope.
  Value post(const std::string& path, const std::string& token, const std::vector<std::pair<std::string, std::string>>& fields) {
    httplib::MultipartFormDataItems form;
    for (const auto& [k, v] : fields) form.push_back({k, v, "", ""});
    form.push_back({"access_token", token, "", ""});
    return envelope(client->Post("/api" + path, {{"access_token", token}}, form));
  }

  std::string pupil;
};

// Ids may come back as numbers or strings, so they are compared as strings.
std::string text(const Value& v) { return stringValue(v); }

TEST_F(ExamItemServerTest, ItemsCarryTheOpenAttemptAndANewOneOnceClosed) {
  // The same checks run for the passage and the dictation.
  for (long long before : {11113LL, 11117LL}) {
    // Re-asks for the same item, so each call shows which attempt the server hands out at that
    // moment.
    auto get = [&] { return item(before); };
    Value first = get();
    ASSERT_EQ(first["success"], true) << first.dump();
    const std::string attempt = text(first["data"]["StudentExaminationId"]);
    ASSERT_FALSE(attempt.empty());
    // Each question and option must carry an id, because answers are addressed by these ids.
    for (const auto& q : first["data"]["QuestionList"]) {
      EXPECT_FALSE(text(q["StudentExaminationQuestionId"]).empty());
      for (const auto& a : q["AnswerList"]) EXPECT_FALSE(text(a["QuestionAnswerId"]).empty());
    }
    EXPECT_EQ(text(get()["data"]["StudentExaminationId"]), attempt) << "the open one again";
    // The capitalised key is sent here, while later tests send the lower-case one, so both
    // spellings are exercised.
    Value submitted = post("/Examination/SubmitStudentExamination", pupil, {{"StudentExaminationId", attempt}});
    EXPECT_EQ(submitted["success"], true) << submitted.dump();
    EXPECT_NE(text(get()["data"]["StudentExaminationId"]), attempt) << "a new one once closed";
  }
}

TEST_F(ExamItemServerTest, DictationStoresAnswersAsTypedAndScores) {
  Value d = dictation()["data"];
  const Value& words = d["QuestionList"];
  // The eight words fix the divisor of the score below.
  ASSERT_EQ(words.size(), 8u);
  const std::string attempt = text(d["StudentExaminationId"]);
  // An answer's key is the question id, "_", the option id and "|". For question 7 and option 70
  // it is "7_70|".
  auto key = [&](std::size_t i) {
    return text(words[i]["StudentExaminationQuestionId"]) + "_" + text(words[i]["AnswerList"][0]["QuestionAnswerId"]) + "|";
  };
  // The first option's Content is the right text of a word.
  auto right = [&](std::size_t i) { return text(words[i]["AnswerList"][0]["Content"]); };
  // Typed texts holding "," and "|" (also one that looks like an answer key of no question here),
  // a word right, one with blanks at its ends (right, as the app judges it: stored as typed), one
  // empty, and the rest right.
  const std::vector<std::string> typed = {right(0), "a,b|c",        "\xE3\x80\x80 " + right(2) + "\t", "",
                                          "9_9|x,y", right(5) + ",", right(6),                            right(7)};
  std::string value;
  // Answers are joined with ",", as in "k0|w0,k1|a,b|c,…". Commas also appear inside typed texts,
  // so the server must split at the real keys and not at every comma. "9_9|x,y" only looks like a
  // key.
  for (std::size_t i = 0; i < typed.size(); ++i) value += (i ? "," : "") + key(i) + typed[i];
  // All eight answers go in one request, which names the first word's question.
  Value stored = post("/Examination/SubmitStudentExaminationQuestion", pupil,
                      {{"studentExaminationQuestionId", text(words[0]["StudentExaminationQuestionId"])},
                       {"questionSubmitAnswerStr", value}});
  ASSERT_EQ(stored["success"], true) << stored.dump();

  Value submitted = post("/Examination/SubmitStudentExamination", pupil, {{"studentExaminationId", attempt}});
  ASSERT_EQ(submitted["success"], true);
  EXPECT_EQ(text(submitted["data"]), attempt);
  Value score = post("/Examination/ShowSubmitStudentExamination", pupil, {{"studentExaminationId", attempt}});
  // Words 0, 2, 6 and 7 are right. Word 2 counts despite the blanks around it. Word 1 is wrong, 3
  // is empty, 4 is wrong, and 5 is wrong because of its trailing comma. That gives 4 of 8, so 50.
  EXPECT_DOUBLE_EQ(score["data"]["Score"].get<double>(), 50);  // 4 of 8

  Value list = post("/Examination/ShowStudentExaminationQuestionList", pupil,
                    {{"Type", "1"}, {"StudentExaminationId", attempt}});
  ASSERT_EQ(list["success"], true) << list.dump();
  // A dictation's words sit in the first group.
  const Value& shown = list["data"]["apiQuestionGroupList"][0]["apiQuestionList"];
  ASSERT_EQ(shown.size(), 8u);
  for (std::size_t i = 0; i < typed.size(); ++i) {
    // The stored answer must equal the typed text byte for byte, with blanks, commas and "|" kept.
    EXPECT_EQ(text(shown[i]["apiQuestionAnswerList"][0]["MyAnswer"]), typed[i]) << i;
    EXPECT_EQ(text(shown[i]["apiQuestionAnswerList"][0]["Content"]), right(i)) << i;
    EXPECT_FALSE(text(shown[i]["PartOfSpeechName"]).empty());
    EXPECT_FALSE(text(shown[i]["Translate"]).empty());
    EXPECT_FALSE(text(shown[i]["Analysis"]).empty());
  }

  // A resubmit answers the same id and leaves the score; the closed attempt takes no answers.
  Value again = post("/Examination/SubmitStudentExamination", pupil, {{"StudentExaminationId", attempt}});
  EXPECT_EQ(text(again["data"]), attempt);
  EXPECT_DOUBLE_EQ(post("/Examination/ShowSubmitStudentExamination", pupil, {{"studentExaminationId", attempt}})["data"]["Score"].get<double>(), 50);
  // The answer is well formed, so the refusal can come only from the attempt being closed.
  expectRefused(post("/Examination/SubmitStudentExaminationQuestion", pupil,
                     {{"StudentExaminationQuestionId", text(words[0]["StudentExaminationQuestionId"])},
                      {"questionSubmitAnswerStr", key(1) + right(1)}}),
                "closed attempt");
}

// An answer to an attempt already submitted, a passage's or a dictation's, is refused as such and
// changes nothing.
TEST_F(ExamItemServerTest, AnAnswerToASubmittedAttemptSaysSo) {
  // The passage runs first, then the dictation.
  for (const bool isDictation : {false, true}) {
    const Value d = (isDictation ? dictation() : passage())["data"];
    const std::string attempt = text(d["StudentExaminationId"]);
    const Value& first = d["QuestionList"][0];
    const std::string question = text(first["StudentExaminationQuestionId"]);
    const std::string option = text(first["AnswerList"][0]["QuestionAnswerId"]);
    ASSERT_EQ(post("/Examination/SubmitStudentExamination", pupil, {{"studentExaminationId", attempt}})["success"], true);
    // A dictation answer carries its key prefix, while a passage choice is just the option id.
    const std::string answer = isDictation ? question + "_" + option + "|typed" : option;
    Value late = post("/Examination/SubmitStudentExaminationQuestion", pupil,
                      {{"studentExaminationQuestionId", question}, {"questionSubmitAnswerStr", answer}});
    EXPECT_EQ(late["success"], false) << late.dump();
    EXPECT_EQ(late["message"], "这次练习已经提交，不能再作答") << attempt;
    // No answer row may exist for the question once the late answer is refused.
    EXPECT_EQ(dbNumber("SELECT COUNT(*) FROM exam_answers WHERE attempt_question_id = " + question), 0) << attempt;
  }
}

TEST_F(ExamItemServerTest, PassageJudgesByThePageRule) {
  Value p = passage()["data"];
  const Value& qs = p["QuestionList"];
  // Three questions, one of which is a stem with nothing to answer.
  ASSERT_EQ(qs.size(), 3u);
  const std::string attempt = text(p["StudentExaminationId"]);
  // Choice: the right option, sent with the capital spelling.
  std::string rightOption;
  // The right option is the one whose IsCorrect reads "1".
  for (const auto& a : qs[0]["AnswerList"]) {
    if (text(a["IsCorrect"]) == "1") rightOption = text(a["QuestionAnswerId"]);
  }
  EXPECT_EQ(post("/Examination/SubmitStudentExaminationQuestion", pupil,
                 {{"StudentExaminationQuestionId", text(qs[0]["StudentExaminationQuestionId"])},
                  {"questionSubmitAnswerStr", rightOption}})["success"], true);
  // This question's answer holds two accepted forms, and the answer below sends both after its
  // option id.
  EXPECT_EQ(text(qs[2]["AnswerList"][0]["Content"]), "apple,apples");
  EXPECT_EQ(post("/Examination/SubmitStudentExaminationQuestion", pupil,
                 {{"studentExaminationQuestionId", text(qs[2]["StudentExaminationQuestionId"])},
                  {"questionSubmitAnswerStr", text(qs[2]["AnswerList"][0]["QuestionAnswerId"]) + "|apple^apples"}})["success"],
            true);
  // The reply is not checked here, since the score below shows whether the submit took effect.
  post("/Examination/SubmitStudentExamination", pupil, {{"studentExaminationId", attempt}});
  // Two answerable questions (the stem-only one does not count), both right.
  EXPECT_DOUBLE_EQ(post("/Examination/ShowSubmitStudentExamination", pupil, {{"studentExaminationId", attempt}})["data"]["Score"].get<double>(), 100);
}

TEST_F(ExamItemServerTest, AnotherPupilCannotTouchTheAttempt) {
  Value d = dictation()["data"];
  const std::string attempt = text(d["StudentExaminationId"]);
  const Value& w0 = d["QuestionList"][0];
  // A second pupil with a session of their own.
  const std::string other = loggedInToken(Login{"13800000002", "xiaohong", "123456", "Student-"});
  // The answer is well formed, so only the ownership check can refuse it.
  expectRefused(post("/Examination/SubmitStudentExaminationQuestion", other,
                     {{"studentExaminationQuestionId", text(w0["StudentExaminationQuestionId"])},
                      {"questionSubmitAnswerStr", text(w0["StudentExaminationQuestionId"]) + "_" +
                                                      text(w0["AnswerList"][0]["QuestionAnswerId"]) + "|x"}}),
                "answer into another's attempt");
  expectRefused(post("/Examination/SubmitStudentExamination", other, {{"studentExaminationId", attempt}}), "submit");
  // Once the attempt is closed, the other pupil must still not be able to read its question list.
  post("/Examination/SubmitStudentExamination", pupil, {{"studentExaminationId", attempt}});
  expectRefused(post("/Examination/ShowStudentExaminationQuestionList", other,
                     {{"Type", "1"}, {"StudentExaminationId", attempt}}),
                "question list");
  // Oversized values are refused before anything is stored.
  Value next = dictation()["data"];
  expectRefused(post("/Examination/SubmitStudentExaminationQuestion", pupil,
                     {{"studentExaminationQuestionId", text(next["QuestionList"][0]["StudentExaminationQuestionId"])},
                      {"questionSubmitAnswerStr", std::string(9000, 'a')}}),
                "too long");
}

}  // namespace
