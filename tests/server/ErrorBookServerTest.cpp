// The error book and statistics paths over loopback: the seeded days, rates, analyses and
// question sets, what a newly submitted attempt adds, and the refusals.
#include <ctime>

#include "DemoApiFixture.h"

namespace {

// A second pupil whose rows must never appear in the first pupil's replies.
const Login kSecondPupil{"13800000002", "xiaohong", "123456", "Student-"};

// Today's local date as YYYY-MM-DD; the tests expect a newly submitted attempt to be filed under
// this same local day. localtime_r is the thread-safe POSIX form, and 16 bytes hold the 10
// characters plus the terminator.
std::string today() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

}  // namespace

// Each test starts with the first pupil logged in; the token field is the default for every
// request.
class ErrorBookServer : public DemoApi {
 protected:
  void SetUp() override {
    DemoApi::SetUp();
    token = loggedInToken(kPupil);
  }
  Value post(const std::string& path, const httplib::Params& fields, const std::string& as = "") {
    // As the app does, a common field goes with every form.
    httplib::MultipartFormDataItems form{{"platform", "ios", "", ""}};
    for (const auto& [k, v] : fields) form.push_back({k, v, "", ""});
    // Path is joined after "/api"; a non-empty as sends the request with another user's token
    // instead.
    return envelope(client->Post("/api" + path, {{"access_token", as.empty() ? token : as}}, form));
  }
  Value list(const httplib::Params& fields, const std::string& as = "") {
    return post("/Examination/ShowStudentExaminationQuestionList", fields, as);
  }
  // Flattens every group's question list into one list, in group order.
  static std::vector<Value> questions(const Value& data) {
    std::vector<Value> out;
    for (const auto& g : data["apiQuestionGroupList"]) {
      for (const auto& q : g["apiQuestionList"]) out.push_back(q);
    }
    return out;
  }
  std::string token;
};

TEST_F(ErrorBookServer, SeededDaysQuestionsRatesAndAnalyses) {
  const Value days = post("/Examination/ShowErrorSet", {});
  ASSERT_EQ(days["success"], true) << days.dump();
  std::vector<std::string> dates;
  // Each day has an integer count; the date strings are collected to check their order below.
  for (const auto& d : days["data"]) {
    dates.push_back(d["ErrorDateTime"]);
    EXPECT_TRUE(d["TotalQuestions"].is_number_integer());
  }
  // Newest first; the second pupil's day (11-10) is not the first pupil's.
  EXPECT_EQ(dates, (std::vector<std::string>{"2026-11-17", "2026-11-03", "2026-10-20", "2026-10-13", "2026-09-08"}));

  const Value day = post("/Examination/ShowErrorQuestions", {{"ErrorDateTime", "2026-11-03"}});
  ASSERT_EQ(day["success"], true);
  const Value& qs = day["data"]["questionList"];
  // The 11-03 day is entry 1 of the newest-first list, so its question count must match the day's
  // listed total.
  EXPECT_EQ(static_cast<long long>(qs.size()), days["data"][1]["TotalQuestions"].get<long long>());
  bool longOne = false;
  for (const auto& q : qs) {
    // No question text may contain "<".
    EXPECT_EQ(q["QuestionContent"].get<std::string>().find('<'), std::string::npos);
    if (q["QuestionContent"].get<std::string>().size() > 150) longOne = true;
  }
  // At least one text is longer than 150 bytes, so long contents must not be cut down to that
  // size.
  EXPECT_TRUE(longOne);

  const Value rates = post("/Examination/ShowKnowledgePointCategoryErrorSet", {});
  ASSERT_EQ(rates["success"], true);
  // Starting above 100 lets the first rate, at most 100, pass the non-increasing check.
  double previous = 101;
  bool article = false;
  for (const auto& r : rates["data"]) {
    const double rate = r["ErrorRate"];
    EXPECT_LE(rate, previous);
    previous = rate;
    if (r["KnowledgePointCategoryId"] == "KPC005") {
      article = true;
      EXPECT_DOUBLE_EQ(rate, 12.5);  // 1 of 8
    }
  }
  EXPECT_TRUE(article);
  // Every point listed has a test of its own to train it again.
  for (const auto& r : rates["data"]) {
    const std::string point = r["KnowledgePointCategoryId"];
    // Type 7 with a point id builds a test for that point; each listed point must get at least one
    // group.
    const Value test = userGet("/api/Examination/ET", token, {{"Type", "7"}, {"KnowledgePointCategory", point}});
    ASSERT_EQ(test["success"], true) << point << ": " << test.dump().substr(0, 200);
    EXPECT_FALSE(test["data"]["apiQuestionGroupList"].empty()) << point;
  }

  struct Case {
    const char* point;
    bool nullAnalysis;
    std::size_t videos;
  };
  // Per point: whether Analysis is null and how many videos are listed.
  for (const Case& c : {Case{"KPC001", false, 2}, Case{"KPC002", true, 1}, Case{"KPC003", true, 0}, Case{"KPC005", false, 0}}) {
    const Value p = post("/Examination/ShowKnowledgePointCategory", {{"knowledgePointCategoryId", c.point}});
    ASSERT_EQ(p["success"], true) << c.point;
    EXPECT_EQ(p["data"]["Analysis"].is_null(), c.nullAnalysis) << c.point;
    EXPECT_EQ(p["data"]["apiKnowledgePointCategoryVideoList"].size(), c.videos) << c.point;
    for (const auto& v : p["data"]["apiKnowledgePointCategoryVideoList"]) {
      const std::string id = v["Video"];
      // String comparison works as a range check because all ids share the same zero-padded
      // length.
      EXPECT_TRUE(id >= "KPV0001" && id <= "KPV0004") << id;
    }
  }
  // KPC005's analysis is an empty string, not null, unlike KPC002 and KPC003.
  EXPECT_EQ(post("/Examination/ShowKnowledgePointCategory", {{"knowledgePointCategoryId", "KPC005"}})["data"]["Analysis"], "");
}

TEST_F(ErrorBookServer, QuestionSetsHoldOnlyTheirQuestionsAndNameTheTappedGroup) {
  const Value day = post("/Examination/ShowErrorQuestions", {{"ErrorDateTime", "2026-09-08"}});
  const Value& wrong = day["data"]["questionList"];
  ASSERT_GE(wrong.size(), 5u);
  // The fifth wrong question of the day is the tapped one; GroupIndex must point at the group that
  // holds it.
  const std::string tapped = wrong[4]["StudentExaminationQuestionId"];
  const Value set = list({{"Type", "2"}, {"ErrorDateTime", "2026-09-08"}, {"StudentExaminationQuestionId", tapped}});
  ASSERT_EQ(set["success"], true) << set.dump();
  const auto qs = questions(set["data"]);
  // Type 2 for a day holds exactly that day's wrong questions, no more.
  ASSERT_EQ(qs.size(), wrong.size());
  const Value& groups = set["data"]["apiQuestionGroupList"];
  const Value& group = groups[set["data"]["GroupIndex"].get<std::size_t>()];
  bool found = false;
  for (const auto& q : group["apiQuestionList"]) found = found || q["StudentExaminationQuestionId"] == tapped;
  EXPECT_TRUE(found);
  for (const auto& q : qs) {
    EXPECT_EQ(q["IsCorrect"], 0);
    // A drag names the first chip placed wrong; a choice the option chosen.
    if (q["IsDrag"] == 1 || q["QuestionType"] == 1 || q["QuestionType"] == 11) {
      EXPECT_FALSE(q["MyAnswer"].get<std::string>().empty()) << q.dump();
    }
  }

  // The whole attempt (type 5) holds the unanswered and the right ones too.
  const Value whole = list({{"Type", "5"}, {"StudentExaminationId", "9101"}});
  EXPECT_EQ(questions(whole["data"]).size(), 21u);
  // With no question tapped, the group index is 0.
  EXPECT_EQ(whole["data"]["GroupIndex"], 0);
  // A point's latest wrong answers (type 3): one per question.
  const Value point = list({{"Type", "3"}, {"KnowledgePointCategoryId", "KPC005"}});
  ASSERT_EQ(questions(point["data"]).size(), 1u);
  EXPECT_EQ(questions(point["data"])[0]["QuestionContent"], "I have ___ pen.");
  // A point's wrong questions in one attempt (type 4).
  const Value inAttempt = list({{"Type", "4"}, {"StudentExaminationId", "9104"}, {"KnowledgePointCategoryId", "KPC003"}});
  ASSERT_EQ(questions(inAttempt["data"]).size(), 1u);
  // Attempt 9106 under KPC001 answers two groups, the first of stem type 13.
  const Value cloze = list({{"Type", "4"}, {"StudentExaminationId", "9106"}, {"KnowledgePointCategoryId", "KPC001"}});
  ASSERT_EQ(cloze["success"], true) << cloze.dump();
  ASSERT_EQ(cloze["data"]["apiQuestionGroupList"].size(), 2u) << cloze.dump();
  EXPECT_EQ(cloze["data"]["apiQuestionGroupList"][0]["QuestionStemType"], 13);
}

TEST_F(ErrorBookServer, AnotherPupilsIdsAndBadDatesAreRefused) {
  // Logs in the second pupil to learn one of her question ids; post without as still uses the
  // first pupil's token.
  const std::string second = loggedInToken(kSecondPupil);
  const Value hers = list({{"Type", "5"}, {"StudentExaminationId", "9150"}}, second);
  ASSERT_EQ(hers["success"], true);
  const std::string herQuestion = questions(hers["data"])[0]["StudentExaminationQuestionId"];
  struct Case {
    const char* what;
    const char* path;
    httplib::Params fields;
  };
  const std::vector<Case> cases = {
      {"her attempt", "/Examination/ShowStudentExaminationQuestionList", {{"Type", "5"}, {"StudentExaminationId", "9150"}}},
      {"her question", "/Examination/ShowStudentExaminationQuestionList",
       {{"Type", "2"}, {"ErrorDateTime", "2026-09-08"}, {"StudentExaminationQuestionId", herQuestion}}},
      {"unknown point", "/Examination/ShowStudentExaminationQuestionList", {{"Type", "3"}, {"KnowledgePointCategoryId", "KPC999"}}},
      {"unknown type", "/Examination/ShowStudentExaminationQuestionList", {{"Type", "8"}}},
      {"no day", "/Examination/ShowErrorQuestions", {}},
      {"day 30 of February", "/Examination/ShowErrorQuestions", {{"ErrorDateTime", "2026-02-30"}}},
      {"short date", "/Examination/ShowErrorQuestions", {{"ErrorDateTime", "2026-9-8"}}},
      {"quoted date", "/Examination/ShowErrorQuestions", {{"ErrorDateTime", "2026-09-08' OR '1'='1"}}},
      {"bad date in a set", "/Examination/ShowStudentExaminationQuestionList", {{"Type", "2"}, {"ErrorDateTime", "yesterday"}}},
      {"unknown point analysis", "/Examination/ShowKnowledgePointCategory", {{"knowledgePointCategoryId", "KPC999"}}},
  };
  // Each case is sent with the first pupil's token.
  for (const auto& c : cases) expectRefused(post(c.path, c.fields), c.what);
  // Her day is hers alone.
  const Value mine = post("/Examination/ShowErrorQuestions", {{"ErrorDateTime", "2026-11-10"}});
  // The 11-10 day is the second pupil's only, so the first pupil gets an empty list for it.
  EXPECT_TRUE(mine["data"]["questionList"].empty());
}

TEST_F(ErrorBookServer, AnAttemptSubmittedThroughTheApiShowsInDaysRatesAndStatistics) {
  // The type 7 test for KPC003 starts a new attempt whose id comes back with its questions.
  const Value et = userGet("/api/Examination/ET", token, {{"Type", "7"}, {"KnowledgePointCategory", "KPC003"}});
  ASSERT_EQ(et["success"], true) << et.dump();
  const std::string attempt = et["data"]["StudentExaminationId"];
  // Every question answered wrongly: the choice with its wrong option, the blank with a wrong word.
  for (const auto& q : questions(et["data"])) {
    std::string answer;
    for (const auto& o : q["apiQuestionAnswerList"]) {
      // A choice takes the id of a wrong option, the last one when several are wrong.
      if (q["QuestionType"] == 1 && o["IsCorrect"] == 0) answer = o["QuestionAnswerId"].get<std::string>();
      // A blank takes the last option id followed by a wrong word.
      if (q["QuestionType"] == 3) answer = o["QuestionAnswerId"].get<std::string>() + "|nope";
    }
    ASSERT_EQ(post("/Examination/SubmitStudentExaminationQuestion",
                   {{"studentExaminationQuestionId", q["StudentExaminationQuestionId"]}, {"questionSubmitAnswerStr", answer}})["success"],
              true);
  }
  // The attempt is only counted in days and rates after this submit.
  ASSERT_EQ(post("/Examination/SubmitStudentExamination", {{"studentExaminationId", attempt}})["success"], true);

  const Value days = post("/Examination/ShowErrorSet", {});
  ASSERT_FALSE(days["data"].empty());
  EXPECT_EQ(days["data"][0]["ErrorDateTime"], today());
  // Both questions of the new attempt were answered wrongly, so today lists two.
  EXPECT_EQ(days["data"][0]["TotalQuestions"], 2);
  const Value set = list({{"Type", "2"}, {"ErrorDateTime", today()}});
  EXPECT_EQ(questions(set["data"]).size(), 2u);

  const Value stats = userGet("/api/Examination/GetLearningStatistics", token, {});
  ASSERT_EQ(stats["success"], true);
  const Value& months = stats["data"]["learningStatisticsMonthList"];
  ASSERT_GE(months.size(), 4u);
  // Months run newest first, from the current month back to the seeded 2026-09.
  EXPECT_EQ(months[0]["monthTime"], today().substr(0, 7));
  EXPECT_EQ(months[months.size() - 1]["monthTime"], "2026-09");
  const Value& todayList = months[0]["averageScoreParameterModel"]["averageScoreList"];
  // The latest day in the current month's day list is today, written as MM-DD.
  EXPECT_EQ(todayList[todayList.size() - 1]["dayTime"], today().substr(5));
  // November: 11-03 averages two attempts; weeks by day of month.
  for (const auto& m : months) {
    if (m["monthTime"] != "2026-11") continue;
    const Value& weeks = m["weekAverageScoreParameterModel"]["weekAverageScoreList"];
    ASSERT_EQ(weeks.size(), 2u);
    EXPECT_EQ(weeks[0]["weekNo"], "第1周");
    // With weeks counted by day of month, 11-03 falls in week 1 (days 1 to 7) and 11-17 in week 3
    // (days 15 to 21); 11-10 belongs to the second pupil, so no week 2 is listed.
    EXPECT_EQ(weeks[1]["weekNo"], "第3周");
    EXPECT_EQ(m["averageScoreParameterModel"]["averageScoreList"][0]["dayTime"], "11-03");
  }
}
