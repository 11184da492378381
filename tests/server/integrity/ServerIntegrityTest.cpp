// The demo server when requests come at once (a phone resending a submit whose reply was lost,
// two taps on two devices) and when a write fails part-way: each submit, hand-out and add is
// whole or absent, and a repeat gets the answer a sequential repeat gets. Races are shown with a
// write lock held on the database from outside, so that every request passes its checks before
// any of them may write.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "server/DemoApiFixture.h"

namespace {

// SQL on the server's database file from outside while the server runs.
class ServerDb {
 public:
  explicit ServerDb(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    sqlite3_busy_timeout(db_, 10000);
  }
  ~ServerDb() { sqlite3_close(db_); }
  ServerDb(const ServerDb&) = delete;
  ServerDb& operator=(const ServerDb&) = delete;
  void exec(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
    sqlite3_free(error);
  }
  long long number(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
    long long out = 0;
    if (st && sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

// The sample's settings with some of the demo server's changed, for the servers started while
// it lives (they read the settings file KP_CONFIG names).
class ChangedSettings {
 public:
  explicit ChangedSettings(const Value& demoServer) {
    const char* was = std::getenv("KP_CONFIG");
    if (was) previous_ = was;
    std::ifstream in(Settings::defaultPath());
    Value settings = parseJSON(std::string(std::istreambuf_iterator<char>(in), {})).value_or(Value::object());
    for (auto it = demoServer.begin(); it != demoServer.end(); ++it) settings["demoServer"][it.key()] = it.value();
    std::ofstream(dir_.file("kp.json")) << settings.dump();
    ::setenv("KP_CONFIG", dir_.file("kp.json").c_str(), 1);
  }
  ~ChangedSettings() {
    if (previous_) {
      ::setenv("KP_CONFIG", previous_->c_str(), 1);
    } else {
      ::unsetenv("KP_CONFIG");
    }
  }

 private:
  TempDir dir_;
  std::optional<std::string> previous_;
};

// The body of a GET sent from the loopback address `source` (a client behind another address).
std::string getFrom(const char* source, int port, const std::string& target) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{}, server{};
  local.sin_family = server.sin_family = AF_INET;
  ::inet_pton(AF_INET, source, &local.sin_addr);
  ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
  server.sin_port = htons(static_cast<uint16_t>(port));
  std::string reply;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
      ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0) {
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    // Until the server closes, waiting at most 20 s for each piece (a bound, not a measure).
    for (pollfd p{fd, POLLIN, 0}; ::poll(&p, 1, 20000) > 0;) {
      char buf[4096];
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      reply.append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  const auto body = reply.find("\r\n\r\n");
  return body == std::string::npos ? reply : reply.substr(body + 4);
}

// CPU seconds (user and system) the demo server started by this test process has used so far:
// the one child process named kp-demo-api; -1 when there is none.
double serverCpuSeconds() {
  std::error_code gone;  // a process may end while the list is read
  for (std::filesystem::directory_iterator it("/proc", gone), last; !gone && it != last; it.increment(gone)) {
    const std::string pid = it->path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(it->path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto name = stat.find('('), end = stat.rfind(')');
    if (name == std::string::npos || end == std::string::npos) continue;
    if (stat.substr(name + 1, end - name - 1) != "kp-demo-api") continue;
    std::istringstream fields(stat.substr(end + 2));
    std::string state;
    long long parent = 0, skipped = 0, user = 0, system = 0;
    fields >> state >> parent;
    if (parent != ::getpid()) continue;
    for (int i = 0; i < 9; ++i) fields >> skipped;  // process group to major faults of children
    fields >> user >> system;
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }
  return -1;
}

class Integrity : public DemoApi {
 protected:
  void SetUp() override {
    DemoApi::SetUp();
    pupil = loggedInToken(kPupil);
  }

  Value get(const std::string& path, const httplib::Params& fields, const std::string& token) {
    return userGet("/api" + path, token, fields);
  }
  Value post(const std::string& path, const httplib::Params& fields, const std::string& token) {
    httplib::MultipartFormDataItems form;
    for (const auto& [k, v] : fields) form.push_back({k, v, "", ""});
    return envelope(client->Post("/api" + path, {{"access_token", token}}, form));
  }
  // Asks "/Examination/ET" for a paper: handed out when `refusal` is null, else refused with that
  // message, no paper and no attempt made.
  void expectHandOut(const char* what, const httplib::Params& fields, const std::string& token, const char* refusal) {
    const long long papers = db().number("SELECT COUNT(*) FROM exam_papers");
    const long long attempts = db().number("SELECT COUNT(*) FROM exam_attempts");
    const Value reply = get("/Examination/ET", fields, token);
    if (!refusal) {
      EXPECT_EQ(reply["success"], true) << what << ": " << reply.dump();
      return;
    }
    expectRefused(reply, what);
    EXPECT_EQ(reply["message"], refusal) << what;
    EXPECT_EQ(db().number("SELECT COUNT(*) FROM exam_papers"), papers) << what;
    EXPECT_EQ(db().number("SELECT COUNT(*) FROM exam_attempts"), attempts) << what;
  }
  // The raw reply, for a request that is expected to fail inside the server.
  httplib::Result rawGet(const std::string& path, const httplib::Params& fields, const std::string& token) {
    return client->Get("/api" + path, fields, httplib::Headers{{"access_token", token}});
  }

  // Sends `count` requests at once, each from a thread of its own, and returns every reply. With
  // `holdWrite`, a write is held on the database until all of them have had time to reach their
  // own first write. A request whose connection was lost is sent again, as a phone does.
  std::vector<Value> atOnce(int count, const std::function<httplib::Result(httplib::Client&)>& send,
                            bool holdWrite = true) {
    std::optional<ServerDb> holder;
    if (holdWrite) {
      holder.emplace(server->dbPath());
      holder->exec("BEGIN IMMEDIATE;");
    }
    std::vector<Value> replies(static_cast<std::size_t>(count));
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
      threads.emplace_back([&, i] {
        httplib::Client own("127.0.0.1", server->port());
        own.set_read_timeout(60, 0);
        for (int attempt = 0; attempt < 5; ++attempt) {
          auto res = send(own);
          if (!res) continue;
          replies[static_cast<std::size_t>(i)] = parseJSON(res->body).value_or(Value(res->status));
          return;
        }
      });
    }
    if (holder) {
      // Time for the requests to reach the held write; what is asserted does not depend on it.
      std::this_thread::sleep_for(std::chrono::seconds(1));
      holder->exec("COMMIT;");
    }
    for (auto& t : threads) t.join();
    return replies;
  }

  ServerDb db() { return ServerDb(server->dbPath()); }

  // Polls the held-submit hook until `done` holds (at most 30 s, a bound, not a measure).
  bool waitForHeld(const std::function<bool(const Value&)>& done) {
    for (int i = 0; i < 3000; ++i) {
      if (done(get("/Test/HeldSubmit", {}, "")["data"])) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // A challenge of 小丽 (1004) by the pupil on task 1123: the handed-out attempt.
  Value challengeTest() {
    Value test = get("/Examination/ET",
                     {{"Type", "1"}, {"ClassId", "1"}, {"ToUserId", "1004"}, {"TeachingTaskId", "1123"}}, pupil);
    EXPECT_EQ(test["success"], true) << test.dump();
    return test["data"];
  }

  // Answers the first choice question of a test rightly; its attempt-question id.
  std::string answerAChoiceRightly(const Value& test) {
    for (const auto& g : test["apiQuestionGroupList"]) {
      for (const auto& q : g["apiQuestionList"]) {
        if (q["QuestionType"] != 1 || q["IsDrag"] != 0) continue;
        for (const auto& o : q["apiQuestionAnswerList"]) {
          if (o["IsCorrect"] != 1) continue;
          const std::string aq = stringValue(q["StudentExaminationQuestionId"]);
          Value stored = post("/Examination/SubmitStudentExaminationQuestion",
                              {{"studentExaminationQuestionId", aq}, {"questionSubmitAnswerStr", stringValue(o["QuestionAnswerId"])}},
                              pupil);
          EXPECT_EQ(stored["success"], true) << stored.dump();
          return aq;
        }
      }
    }
    ADD_FAILURE() << "no choice question";
    return {};
  }

  std::string pupil;
};

// A phone resends a submit whose reply is slow in coming. While the first submit is still
// settling its challenge (held by the server's test hook just before its commit), fifteen repeats
// arrive and read the attempt as still open: each answers as the first, and there is one challenge.
TEST_F(Integrity, RepeatedSubmitsOfAChallengeMakeOneChallenge) {
  const std::string attempt = stringValue(challengeTest()["StudentExaminationId"]);
  const long long before = db().number("SELECT COUNT(*) FROM challenges");
  auto submit = [&](httplib::Client& c) {
    httplib::MultipartFormDataItems form{{"studentExaminationId", attempt, "", ""}};
    return c.Post("/api/Examination/SubmitStudentExamination", {{"access_token", pupil}}, form);
  };
  ASSERT_EQ(get("/Test/HoldSubmit", {}, "")["success"], true);
  std::vector<Value> first, replies;
  std::thread firstSubmit([&] { first = atOnce(1, submit, false); });
  const bool firstHeld = waitForHeld([](const Value& h) { return h["Held"] == true; });
  EXPECT_TRUE(firstHeld) << "the first submit never reached its commit";
  EXPECT_EQ(db().number("SELECT submitted FROM exam_attempts WHERE id = " + attempt), 0) << "committed too early";
  std::thread repeats([&] { replies = atOnce(15, submit, false); });
  EXPECT_TRUE(waitForHeld([](const Value& h) { return longLongValue(valueFor(h, "WritersWaiting")) >= 15; }))
      << "the repeats never reached the write";
  get("/Test/ReleaseSubmit", {}, "");
  repeats.join();
  firstSubmit.join();
  replies.insert(replies.end(), first.begin(), first.end());
  ASSERT_EQ(replies.size(), 16u);
  for (const auto& r : replies) {
    EXPECT_EQ(r["success"], true) << r.dump();
    EXPECT_EQ(r["message"], "提交成功");
    EXPECT_EQ(r["data"], attempt);
  }
  EXPECT_EQ(db().number("SELECT COUNT(*) FROM challenges"), before + 1);
  EXPECT_EQ(db().number("SELECT COUNT(*) FROM challenges WHERE student_id = 1001 AND challenger_id = 1004"
                        " AND teaching_task_id = 1123 AND state = 0"),
            1);
}

// Writers that wait for the write lock sleep: while a submit is held inside its transaction and
// four sign-ins wait behind it, the server uses next to no CPU.
TEST_F(Integrity, WritersWaitingBehindAHeldSubmitCostNoCpu) {
  const std::string attempt = stringValue(challengeTest()["StudentExaminationId"]);
  ASSERT_EQ(get("/Test/HoldSubmit", {}, "")["success"], true);
  // Each request on a connection of its own, waiting as long as the hold lasts.
  auto send = [&](const std::function<httplib::Result(httplib::Client&)>& request) {
    return std::thread([&, request] {
      httplib::Client own("127.0.0.1", server->port());
      own.set_read_timeout(60, 0);
      request(own);
    });
  };
  std::thread submit = send([&](httplib::Client& c) {
    return c.Post("/api/Examination/SubmitStudentExamination", {{"access_token", pupil}},
                  httplib::MultipartFormDataItems{{"studentExaminationId", attempt, "", ""}});
  });
  EXPECT_TRUE(waitForHeld([](const Value& h) { return h["Held"] == true; })) << "the submit never reached its commit";
  std::vector<std::thread> writers;
  for (int i = 0; i < 4; ++i) {
    writers.push_back(send([&](httplib::Client& c) { return c.Get("/api/Sign/doSign", {{"access_token", pupil}}); }));
  }
  const bool queued = waitForHeld([](const Value& h) { return longLongValue(valueFor(h, "WritersWaiting")) >= 4; });
  const double before = serverCpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const double used = serverCpuSeconds() - before;
  get("/Test/ReleaseSubmit", {}, "");
  submit.join();
  for (auto& w : writers) w.join();
  EXPECT_TRUE(queued) << "the sign-ins never queued behind the submit: " << get("/Test/HeldSubmit", {}, "").dump();
  EXPECT_GE(before, 0);
  // A fifth of a core at most over the two seconds; a writer that spins takes a whole one.
  EXPECT_LT(used, 0.4) << "CPU seconds of the server while 4 writers waited 2 s";
}

TEST_F(Integrity, ASubmitThatFailsPartWayLeavesTheAttemptOpenAndUnmarked) {
  const Value test = challengeTest();
  const std::string attempt = stringValue(test["StudentExaminationId"]);
  const std::string answered = answerAChoiceRightly(test);
  const long long before = db().number("SELECT COUNT(*) FROM challenges");
  // The challenge, the submit's last write, cannot be made.
  db().exec("CREATE TRIGGER refuse_challenges BEFORE INSERT ON challenges BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  auto failed = client->Post("/api/Examination/SubmitStudentExamination", {{"access_token", pupil}},
                             httplib::MultipartFormDataItems{{"studentExaminationId", attempt, "", ""}});
  ASSERT_TRUE(failed);
  EXPECT_EQ(parseJSON(failed->body).value_or(Value())["success"], false) << failed->body;
  const std::string where = " WHERE attempt_id = " + attempt;
  EXPECT_EQ(db().number("SELECT submitted FROM exam_attempts WHERE id = " + attempt), 0);
  EXPECT_EQ(db().number("SELECT score FROM exam_attempts WHERE id = " + attempt), 0);
  EXPECT_EQ(db().number("SELECT COUNT(*) FROM exam_attempt_questions" + where + " AND is_correct <> 0"), 0);
  EXPECT_EQ(db().number("SELECT done FROM challenge_attempts" + where), 0);

  // Sent again once the write can be made: scored, and one challenge.
  db().exec("DROP TRIGGER refuse_challenges;");
  ASSERT_EQ(post("/Examination/SubmitStudentExamination", {{"studentExaminationId", attempt}}, pupil)["success"], true);
  EXPECT_EQ(db().number("SELECT submitted FROM exam_attempts WHERE id = " + attempt), 1);
  EXPECT_EQ(db().number("SELECT is_correct FROM exam_attempt_questions WHERE id = " + answered), 1);
  EXPECT_EQ(db().number("SELECT COUNT(*) FROM challenges"), before + 1);
}


// Each hand-out fails at a write in its middle: nothing of it stays, and once the write can be
// made the same request hands out a whole attempt.
TEST_F(Integrity, AHandOutThatFailsPartWayLeavesNothing) {
  const char* secondAttemptQuestion =
      "CREATE TRIGGER half_made BEFORE INSERT ON exam_attempt_questions WHEN NEW.no = 2"
      " BEGIN SELECT RAISE(ABORT, 'refused'); END;";
  const char* secondPaperQuestion =
      "CREATE TRIGGER half_made BEFORE INSERT ON exam_questions WHEN NEW.sort = 2"
      " BEGIN SELECT RAISE(ABORT, 'refused'); END;";
  struct Case {
    const char* what;
    httplib::Params fields;
    const char* trigger;
  };
  const Case cases[] = {
      {"direct exercise of a task with its paper",
       {{"Type", "17"}, {"TeachingTaskId", "1113"}, {"ClassTextBookIdOrMyTextBookId", "1"}}, secondAttemptQuestion},
      {"direct exercise whose paper is made on demand",
       {{"Type", "17"}, {"TeachingTaskId", "1123"}, {"ClassTextBookIdOrMyTextBookId", "1"}}, secondPaperQuestion},
      {"item paper made on demand",
       {{"Type", "5"}, {"TeachingTaskId", "1111"}, {"TeachingTaskItemId", "11112"}, {"ClassTextBookIdOrMyTextBookId", "1"},
        {"FreiarbeitId", ""}},
       secondPaperQuestion},
      {"retry of a submitted test", {{"Type", "15"}, {"StudentExaminationId", "9002"}}, secondAttemptQuestion},
      {"challenge", {{"Type", "1"}, {"ClassId", "1"}, {"ToUserId", "1004"}, {"TeachingTaskId", "1123"}},
       secondAttemptQuestion},
      {"challenge whose paper is made on demand",
       {{"Type", "1"}, {"ClassId", "1"}, {"ToUserId", "1003"}, {"TeachingTaskId", "1143"}}, secondPaperQuestion},
  };
  // The rows a hand-out may make: papers/groups/questions/options/attempts/their questions/links.
  auto snapshot = [&] {
    ServerDb d(server->dbPath());
    return std::to_string(d.number("SELECT COUNT(*) FROM exam_papers")) + "/" +
           std::to_string(d.number("SELECT COUNT(*) FROM exam_groups")) + "/" +
           std::to_string(d.number("SELECT COUNT(*) FROM exam_questions")) + "/" +
           std::to_string(d.number("SELECT COUNT(*) FROM exam_options")) + "/" +
           std::to_string(d.number("SELECT COUNT(*) FROM exam_attempts")) + "/" +
           std::to_string(d.number("SELECT COUNT(*) FROM exam_attempt_questions")) + "/" +
           std::to_string(d.number("SELECT COUNT(*) FROM challenge_attempts"));
  };
  for (const auto& c : cases) {
    const std::string before = snapshot();
    db().exec(c.trigger);
    auto failed = rawGet("/Examination/ET", c.fields, pupil);
    ASSERT_TRUE(failed) << c.what;
    EXPECT_EQ(parseJSON(failed->body).value_or(Value())["success"], false) << c.what << ": " << failed->body;
    EXPECT_EQ(snapshot(), before) << c.what;
    db().exec("DROP TRIGGER half_made;");

    Value test = get("/Examination/ET", c.fields, pupil);
    ASSERT_EQ(test["success"], true) << c.what << ": " << test.dump();
    const std::string attempt = stringValue(test["data"]["StudentExaminationId"]);
    const long long handedOut = db().number("SELECT COUNT(*) FROM exam_attempt_questions WHERE attempt_id = " + attempt);
    EXPECT_GT(handedOut, 1) << c.what;
    EXPECT_EQ(handedOut, db().number("SELECT COUNT(*) FROM exam_questions q JOIN exam_groups g ON g.id = q.group_id"
                                     " JOIN exam_attempts a ON a.paper_id = g.paper_id WHERE a.id = " + attempt))
        << c.what;
  }
}


// Two taps on "add" at once: one adds, the other gets the refusal a second tap later gets.
TEST_F(Integrity, TwoAddsOfOneTextbookAtOnceAddItOnce) {
  db().exec("DELETE FROM my_textbooks WHERE user_id = 1001 AND type = 2 AND textbook_id = 3;");
  const httplib::Params add{{"TextBookId", "3"}, {"LearningMode", "1"}};
  const auto replies = atOnce(2, [&](httplib::Client& c) {
    httplib::MultipartFormDataItems form;
    for (const auto& [k, v] : add) form.push_back({k, v, "", ""});
    return c.Post("/api/TextBook/CreateMyTextBook", {{"access_token", pupil}}, form);
  });
  std::multiset<std::string> messages;
  for (const auto& r : replies) messages.insert(stringValue(r["message"]));
  EXPECT_EQ(messages, (std::multiset<std::string>{"添加教材成功", "该教材已在我的教材列表中"}));
  const Value later = post("/TextBook/CreateMyTextBook", add, pupil);
  expectRefused(later, "a later add");
  EXPECT_EQ(later["message"], "该教材已在我的教材列表中");
  EXPECT_EQ(db().number("SELECT COUNT(*) FROM my_textbooks WHERE user_id = 1001 AND textbook_id = 3"), 1);
}


// An item's paper is handed out under the item's own rule, with its messages.
TEST_F(Integrity, AnItemPaperIsHandedOutOnlyForAnItemThePupilMayOpen) {
  const std::string hong = loggedInToken(Login{"13800000002", "xiaohong", "123456", "Student-"});
  auto item = [](const char* task, const char* itemId, const char* owner, const char* place = "") {
    return httplib::Params{{"Type", "5"},
                           {"TeachingTaskId", task},
                           {"TeachingTaskItemId", itemId},
                           {"ClassTextBookIdOrMyTextBookId", owner},
                           {"FreiarbeitId", place}};
  };
  struct Case {
    const char* what;
    httplib::Params fields;
    const std::string* token;
    const char* refusal;  // none: handed out
  };
  const Case cases[] = {
      {"item of a task given to the pupil's class", item("1111", "11111", "1"), &pupil, nullptr},
      {"free-study item of a free unit", item("", "101011", "", "x"), &pupil, nullptr},
      {"the item id alone", item("", "11111", ""), &pupil, "训练项不存在"},
      {"no item", item("1111", "", "1"), &pupil, "训练项不存在"},
      {"a class the pupil is not in", item("1111", "11111", "1"), &hong, "教学任务不存在"},
      {"a week not yet open", item("1131", "11311", "1"), &pupil, "本周尚未解锁"},
      {"an item of another task", item("1111", "11311", "1"), &pupil, "训练项不存在"},
      {"free-study item of a locked unit", item("", "103011", ""), &pupil, "训练项不存在"},
  };
  for (const auto& c : cases) expectHandOut(c.what, c.fields, *c.token, c.refusal);
}


// A task's direct exercise and a week's test are handed out only for what the pupil may open.
TEST_F(Integrity, ADirectExerciseAndAWeeklyTestAreHandedOutOnlyForWhatThePupilMayOpen) {
  const std::string hong = loggedInToken(Login{"13800000002", "xiaohong", "123456", "Student-"});
  auto exercise = [](const char* task, const char* owner) {
    return httplib::Params{{"Type", "17"}, {"TeachingTaskId", task}, {"ClassTextBookIdOrMyTextBookId", owner}};
  };
  auto weekly = [](const char* plan, const char* week) {
    return httplib::Params{{"Type", "9"}, {"TeachingPlanId", plan}, {"WeekIndex", week}};
  };
  struct Case {
    const char* what;
    httplib::Params fields;
    const std::string* token;
    const char* refusal;  // none: handed out
  };
  // 小明: owner 1 is his class (plan 11, weeks up to 2 open), owner 2 his own textbook 2 (plan 21,
  // week 1 open); owner 4 is 小刚's.
  const Case cases[] = {
      {"exercise of a task of the class's plan", exercise("1113", "1"), &pupil, nullptr},
      {"exercise of a task in an own textbook's open week", exercise("2113", "2"), &pupil, nullptr},
      {"exercise without an owner", exercise("1113", ""), &pupil, "教学任务不存在"},
      {"exercise of another plan's task", exercise("2233", "2"), &pupil, "教学任务不存在"},
      {"exercise under another pupil's owner", exercise("1113", "4"), &pupil, "教学任务不存在"},
      {"exercise for a pupil with no textbook", exercise("3113", ""), &hong, "教学任务不存在"},
      {"exercise of a locked week", exercise("2123", "2"), &pupil, "本周尚未解锁"},
      {"exercise of a locked week of the class", exercise("1133", "1"), &pupil, "本周尚未解锁"},
      {"weekly test of the class's open week", weekly("11", "2"), &pupil, nullptr},
      {"weekly test of a locked week", weekly("11", "3"), &pupil, "本周尚未解锁"},
      {"weekly test of a plan the pupil does not study", weekly("22", "1"), &pupil, "教学任务不存在"},
      {"weekly test for a pupil with no textbook", weekly("11", "1"), &hong, "教学任务不存在"},
  };
  for (const auto& c : cases) expectHandOut(c.what, c.fields, *c.token, c.refusal);
}


// What ordinary requests may grow. A retry asked for again and again is one attempt until it is
// submitted.
TEST_F(Integrity, ARetryNotYetSubmittedIsHandedOutAgain) {
  const httplib::Params retry{{"Type", "15"}, {"StudentExaminationId", "9002"}};
  const long long before = db().number("SELECT COUNT(*) FROM exam_attempts");
  const std::string first = stringValue(get("/Examination/ET", retry, pupil)["data"]["StudentExaminationId"]);
  ASSERT_FALSE(first.empty());
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(stringValue(get("/Examination/ET", retry, pupil)["data"]["StudentExaminationId"]), first) << i;
  }
  EXPECT_EQ(db().number("SELECT COUNT(*) FROM exam_attempts"), before + 1);
  // A retry of the retry, or of the test again, once it is submitted: a new one.
  ASSERT_EQ(post("/Examination/SubmitStudentExamination", {{"studentExaminationId", first}}, pupil)["success"], true);
  for (const std::string& of : {first, std::string("9002")}) {
    const Value next = get("/Examination/ET", {{"Type", "15"}, {"StudentExaminationId", of}}, pupil);
    EXPECT_NE(stringValue(next["data"]["StudentExaminationId"]), first) << of;
  }
  EXPECT_EQ(db().number("SELECT COUNT(*) FROM exam_attempts"), before + 2);
}

// A foot-print is one row per pupil, task, item, owner and Type, renewed by each call; only the
// Types the app sends are taken. A database from before keeps the latest row of each key.
TEST_F(Integrity, FootPrintsKeepOneRowPerKey) {
  const httplib::Params item{{"TeachingTaskId", "1111"}, {"TeachingTaskItemId", "11111"},
                             {"ClassTextBookIdOrMyTextBookId", "1"}};
  const httplib::Params task{{"TeachingTaskId", "1111"}, {"ClassTextBookIdOrMyTextBookId", "1"}, {"Type", "1"}};
  const std::string mine = "SELECT COUNT(*) FROM footprints WHERE user_id = 1001";
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(get("/TeachingTask/TeachingTaskItemFootPrint", item, pupil)["success"], true) << i;
    ASSERT_EQ(get("/TeachingTask/TeachingTaskItemFootPrint", task, pupil)["success"], true) << i;
  }
  EXPECT_EQ(db().number(mine), 2);
  for (const std::string& type : {std::string("2"), std::string("x"), std::string(7000, '1')}) {
    httplib::Params odd = task;
    odd.find("Type")->second = type;
    const Value refused = get("/TeachingTask/TeachingTaskItemFootPrint", odd, pupil);
    expectRefused(refused, "Type " + type.substr(0, 8));
  }
  EXPECT_EQ(db().number(mine), 2);
  // A repeat renews the time the class progress shows.
  db().exec("UPDATE footprints SET created_at = 5 WHERE user_id = 1001;");
  ASSERT_EQ(get("/TeachingTask/TeachingTaskItemFootPrint", task, pupil)["success"], true);
  EXPECT_EQ(db().number("SELECT COUNT(*) FROM footprints WHERE user_id = 1001 AND created_at > 5"), 1);

  // As a build from before left them: no key, a row per call, any Type.
  db().exec(
      "DROP INDEX footprints_key; DELETE FROM seed_steps WHERE step = 'FootPrintsOnePerKey';"
      "INSERT INTO footprints (user_id, teaching_task_id, teaching_task_item_id, class_textbook_or_my_textbook, type,"
      " created_at) VALUES (1001, '1111', '11111', '1', '', 7), (1001, '1111', '11112', '1', '2', 8),"
      " (1001, '1111', '11112', '1', '', 9), (1001, '1111', '11112', '1', 'xx', 3);");
  server->restart();
  client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  pupil = loggedInToken(kPupil);
  EXPECT_EQ(db().number(mine), 3);
  EXPECT_EQ(db().number("SELECT created_at FROM footprints WHERE user_id = 1001 AND teaching_task_item_id = '11112'"), 9);
  EXPECT_EQ(db().number("SELECT COUNT(*) FROM footprints WHERE type NOT IN ('', '1')"), 0);
  ASSERT_EQ(get("/TeachingTask/TeachingTaskItemFootPrint", item, pupil)["success"], true);
  EXPECT_EQ(db().number(mine), 3);
}

// A pupil's app renewing foot-prints without a pause: the write-ahead log stays within its bound
// while the writes go on and is emptied once they stop.
TEST_F(Integrity, TheWriteAheadLogStaysBoundedUnderSteadyWritesAndEmptiesAfter) {
  const std::string log = server->dbPath() + "-wal";
  auto size = [&] {
    std::error_code none;
    const auto bytes = std::filesystem::file_size(log, none);
    return none ? 0LL : static_cast<long long>(bytes);
  };
  // The server's bound: 16 MB, and a writer's own pages past it.
  const long long bound = 17LL << 20;
  std::atomic<bool> writing{true};
  std::atomic<long long> largest{0};
  std::thread watch([&] {
    while (writing) {
      largest = std::max(largest.load(), size());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  // Enough writes for some 40 MB of log were none of it copied back.
  std::atomic<int> failed{0};
  std::vector<std::thread> pupils;
  for (int t = 0; t < 4; ++t) {
    pupils.emplace_back([&] {
      httplib::Client own("127.0.0.1", server->port());
      own.set_keep_alive(true);
      const httplib::Params item{{"TeachingTaskId", "1111"}, {"TeachingTaskItemId", "11111"},
                                 {"ClassTextBookIdOrMyTextBookId", "1"}};
      for (int i = 0; i < 1200; ++i) {
        auto res = own.Get("/api/TeachingTask/TeachingTaskItemFootPrint", item, {{"access_token", pupil}});
        if (!res || parseJSON(res->body).value_or(Value())["success"] != true) ++failed;
      }
    });
  }
  for (auto& p : pupils) p.join();
  writing = false;
  watch.join();
  EXPECT_EQ(failed, 0);
  EXPECT_LE(std::max(largest.load(), size()), bound);
  // Emptied once the writes stop: waited for at most 30 s (a bound, not a measure).
  for (int i = 0; i < 300 && size() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(size(), 0);
  EXPECT_EQ(db().number("SELECT COUNT(*) FROM footprints WHERE user_id = 1001"), 1);
}

// Memory the database engine took for a burst of readers on many connections (each worker's page
// cache) goes back once the server has been quiet a few seconds; what a connection keeps meanwhile
// is bounded.
TEST_F(Integrity, TheDatabaseGivesItsCachesBackWhenIdle) {
  auto memory = [&] {
    return intValue(valueFor(valueFor(envelope(client->Get("/api/Test/DatabaseMemory")), "data"), "Bytes"));
  };
  const long long before = memory();
  std::vector<std::thread> readers;
  for (int t = 0; t < 16; ++t) {
    readers.emplace_back([&] {
      httplib::Client own("127.0.0.1", server->port());
      own.set_keep_alive(true);
      for (int i = 0; i < 6; ++i) {
        for (const char* path : {"/api/TextBook/MyTextBookList", "/api/TextBook/TeachingPlanWeekList",
                                 "/api/Student/GetTextBook", "/api/Examination/GetLearningStatistics",
                                 "/api/Student/MyClassmates"}) {
          own.Get(path, {{"TextBookId", "1"}, {"ClassTextBookIdOrMyTextBookId", "1"}}, {{"access_token", pupil}});
        }
      }
    });
  }
  for (auto& r : readers) r.join();
  const long long busy = memory();
  ASSERT_GT(busy, before) << "the burst took no memory: it shows nothing";
  // Quiet for longer than the server waits (3 s) before it gives back; a bound, not a measure.
  long long idle = busy;
  for (int round = 0; round < 4 && idle > before + (busy - before) / 2; ++round) {
    std::this_thread::sleep_for(std::chrono::seconds(5));
    idle = memory();
  }
  EXPECT_LE(idle, before + (busy - before) / 2) << "before " << before << ", busy " << busy;
}

// Token requests and code sends are limited per client address and hour, exam attempts per pupil
// and day; past a limit the request is refused with the envelope and writes nothing, while
// another address (or what needs no new attempt) goes on.
// Another process (the sqlite3 shell, a backup) holds the database's write lock for 14 s: the
// writes queued meanwhile wait it out and are stored, each once; none is answered 500.
TEST_F(Integrity, WritesWaitOutALockAnotherProcessHolds) {
  ServerDb holder(server->dbPath());
  holder.exec("BEGIN IMMEDIATE;");
  std::vector<std::pair<int, std::string>> results(2, {-1, ""});  // status and body
  std::vector<std::thread> writers;
  for (int i = 0; i < 2; ++i) {
    writers.emplace_back([&, i] {
      httplib::Client own("127.0.0.1", server->port());
      own.set_read_timeout(60, 0);
      httplib::MultipartFormDataItems form = {{"Content", "锁住的反馈" + std::to_string(i), "", ""},
                                              {"UIOptimize", "1", "", ""}, {"IsBug", "0", "", ""},
                                              {"ContentError", "0", "", ""}};
      httplib::Headers headers{{"access_token", pupil}};
      if (i == 0) headers.emplace("Idempotency-Key", "held-lock-feedback");
      if (auto res = own.Post("/api/Feedback/SubmitFeedback", headers, form)) {
        results[static_cast<std::size_t>(i)] = {res->status, res->body};
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::seconds(14));
  holder.exec("COMMIT;");
  for (auto& w : writers) w.join();
  for (int i = 0; i < 2; ++i) {
    const auto& [status, body] = results[static_cast<std::size_t>(i)];
    EXPECT_EQ(status, 200) << i << ": " << body;
    EXPECT_EQ(parseJSON(body).value_or(Value())["success"], true) << body;
    EXPECT_EQ(db().number("SELECT COUNT(*) FROM feedback WHERE content = '锁住的反馈" + std::to_string(i) + "'"), 1) << i;
  }
}

// Past the server's wait (2 s here) a write is answered 503 with Retry-After and keeps nothing;
// sent again with its key once the lock is gone, it is stored once.
TEST_F(Integrity, AWriteThatWaitsInVainIsAnsweredBusyAndMaySimplyBeSentAgain) {
  ChangedSettings settings(Value{{"busyWaitSeconds", 2}});
  server = std::make_unique<DemoServer>();
  ASSERT_GT(server->port(), 0);
  client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  pupil = loggedInToken(kPupil);
  const httplib::Headers headers{{"access_token", pupil}, {"Idempotency-Key", "busy-feedback"}};
  const httplib::MultipartFormDataItems form = {{"Content", "忙时的反馈", "", ""}, {"UIOptimize", "1", "", ""},
                                                {"IsBug", "0", "", ""}, {"ContentError", "0", "", ""}};
  const std::string stored = "SELECT COUNT(*) FROM feedback WHERE content = '忙时的反馈'";
  {
    ServerDb holder(server->dbPath());
    holder.exec("BEGIN IMMEDIATE;");
    const auto busy = client->Post("/api/Feedback/SubmitFeedback", headers, form);
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->status, 503) << busy->body;
    EXPECT_EQ(busy->get_header_value("Retry-After"), "2");
    EXPECT_EQ(parseJSON(busy->body).value_or(Value())["message"], "服务器繁忙，请稍后再试");
    holder.exec("COMMIT;");
  }
  EXPECT_EQ(db().number(stored), 0);
  const auto again = client->Post("/api/Feedback/SubmitFeedback", headers, form);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200) << again->body;
  EXPECT_EQ(client->Post("/api/Feedback/SubmitFeedback", headers, form)->body, again->body);
  EXPECT_EQ(db().number(stored), 1);
}

TEST_F(Integrity, TokensCodesAndAttemptsAreLimitedPerAddressAndPupil) {
  ChangedSettings settings(Value{{"tokensPerAddressPerHour", 4}, {"codeSendsPerAddressPerHour", 2},
                                 {"attemptsPerPupilPerDay", 3}});
  server = std::make_unique<DemoServer>();
  ASSERT_GT(server->port(), 0);
  client = std::make_unique<httplib::Client>("127.0.0.1", server->port());

  auto tokenTarget = [&] {
    const std::string ts = std::to_string(now()), nonce = "limit" + std::to_string(nonceCounter++);
    return "/api/Token/Access_Token?timestamp=" + ts + "&nonce=" + nonce + "&appid=iphone&signature=" + sign(ts, nonce);
  };
  auto codeTarget = [](int n) { return "/api/SMS/Send?Type=1&Mobile=137000005" + std::to_string(10 + n); };
  struct Limit {
    const char* what;
    int allowed;
    std::function<std::string(int)> target;
    const char* table;
  };
  for (const auto& l : {Limit{"token", 4, [&](int) { return tokenTarget(); }, "tokens"},
                        Limit{"code send", 2, codeTarget, "sms_codes"}}) {
    for (int i = 0; i < l.allowed; ++i) {
      EXPECT_EQ(parseJSON(getFrom("127.0.0.1", server->port(), l.target(i))).value_or(Value())["success"], true)
          << l.what << " " << i;
    }
    const long long rows = db().number(std::string("SELECT COUNT(*) FROM ") + l.table);
    const Value refused = parseJSON(getFrom("127.0.0.1", server->port(), l.target(l.allowed))).value_or(Value());
    EXPECT_EQ(refused["success"], false) << l.what << ": " << refused.dump();
    EXPECT_TRUE(refused.contains("code") && refused.contains("data")) << refused.dump();
    EXPECT_NE(stringValue(refused["message"]).find("过于频繁"), std::string::npos) << refused.dump();
    EXPECT_EQ(db().number(std::string("SELECT COUNT(*) FROM ") + l.table), rows) << l.what;
    const Value other = parseJSON(getFrom("127.0.0.2", server->port(), l.target(l.allowed + 1))).value_or(Value());
    EXPECT_EQ(other["success"], true) << l.what << " from another address: " << other.dump();
  }

  // Three a day, hand-out and submit in a loop; 小红's sample attempts are of an earlier day.
  db().exec("UPDATE exam_attempts SET created_at = 0 WHERE user_id = 1002;");
  const std::string hong =
      stringValue(parseJSON(getFrom("127.0.0.3", server->port(), tokenTarget())).value_or(Value())["data"]["access_token"]);
  ASSERT_EQ(login(Login{"13800000002", "xiaohong", "123456", "Student-"}, hong)["success"], true);
  const httplib::Params point{{"Type", "7"}, {"KnowledgePointCategory", "KPC001"}};
  std::string open;
  for (int i = 0; i < 3; ++i) {
    const Value test = get("/Examination/ET", point, hong);
    ASSERT_EQ(test["success"], true) << i << ": " << test.dump();
    open = stringValue(test["data"]["StudentExaminationId"]);
    if (i < 2) {
      ASSERT_EQ(post("/Examination/SubmitStudentExamination", {{"studentExaminationId", open}}, hong)["success"], true);
    }
  }
  // The open one is still handed out; the next would be a fourth.
  EXPECT_EQ(stringValue(get("/Examination/ET", point, hong)["data"]["StudentExaminationId"]), open);
  ASSERT_EQ(post("/Examination/SubmitStudentExamination", {{"studentExaminationId", open}}, hong)["success"], true);
  const long long attempts = db().number("SELECT COUNT(*) FROM exam_attempts WHERE user_id = 1002");
  for (const auto& fields : {point, httplib::Params{{"Type", "15"}, {"StudentExaminationId", open}}}) {
    const Value refused = get("/Examination/ET", fields, hong);
    expectRefused(refused, "a fourth attempt");
    EXPECT_EQ(refused["message"], "今天的练习次数已达上限，请明天再来");
  }
  // A passage of free study is answered in an attempt of its own: none is started either.
  const Value passage = get("/TextBook/TeachingTaskItem",
                            {{"bType", "3"}, {"Type", "Next"}, {"TextBookUnitId", "101"}, {"KnowledgeModule", "4"}}, hong);
  EXPECT_EQ(passage["success"], false) << passage.dump();
  EXPECT_EQ(passage["message"], "今天的练习次数已达上限，请明天再来");
  EXPECT_EQ(db().number("SELECT COUNT(*) FROM exam_attempts WHERE user_id = 1002"), attempts);
}

TEST_F(Integrity, ClassesPerTeacherAndFeedbackPerDayAreBounded) {
  const std::string teacher = loggedInToken(kTeacher);
  // 王老师 (2001) up to 200 classes.
  db().exec(
      "WITH RECURSIVE n(i) AS (SELECT (SELECT COUNT(*) FROM classes WHERE teacher_id = 2001) UNION ALL"
      " SELECT i + 1 FROM n WHERE i + 1 < 200)"
      " INSERT INTO classes (no, name, teacher_id, created_at) SELECT 'cap' || i, '班' || i, 2001, 0 FROM n;");
  ASSERT_EQ(db().number("SELECT COUNT(*) FROM classes WHERE teacher_id = 2001"), 200);
  const Value refused = post("/Teacher/CreateClass", {{"Name", "新班"}}, teacher);
  expectRefused(refused, "201st class");
  EXPECT_EQ(refused["message"], "每位老师最多创建200个班级，请先解散不用的班级");
  EXPECT_EQ(db().number("SELECT COUNT(*) FROM classes WHERE teacher_id = 2001"), 200);
  const std::string spare = std::to_string(db().number("SELECT id FROM classes WHERE no = 'cap199'"));
  ASSERT_EQ(post("/Teacher/DissolutionClass", {{"ClassId", spare}}, teacher)["success"], true);
  EXPECT_EQ(post("/Teacher/CreateClass", {{"Name", "新班"}}, teacher)["success"], true);

  // Feedback: 19 today and many the day before; the 20th of today goes in, the 21st does not.
  db().exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)"
      " INSERT INTO feedback (user_id, ui_optimize, is_bug, content_error, content, created_at)"
      " SELECT 1001, 0, 1, 0, 'earlier', CASE WHEN i <= 19 THEN strftime('%s', 'now')"
      " ELSE strftime('%s', 'now') - 2 * 86400 END FROM n;");
  const httplib::Params feedback{{"Content", "按钮太小了"}, {"UIOptimize", "1"}, {"IsBug", "0"}, {"ContentError", "0"}};
  EXPECT_EQ(post("/Feedback/SubmitFeedback", feedback, pupil)["success"], true);
  httplib::Params another = feedback;
  another.find("Content")->second = "字太小了";
  const Value tooMany = post("/Feedback/SubmitFeedback", another, pupil);
  expectRefused(tooMany, "21st feedback of the day");
  EXPECT_EQ(tooMany["message"], "今天的反馈已经很多了，请明天再提交");
  EXPECT_EQ(db().number("SELECT COUNT(*) FROM feedback WHERE user_id = 1001"), 41);
  // Another user's day is their own.
  EXPECT_EQ(post("/Feedback/SubmitFeedback", feedback, teacher)["success"], true);
}

// A feedback whose reply was lost, sent again from the same screen: stored once, and the repeat
// answered as the first was. Another text, other kinds, another user or a later day's repeat is a
// feedback of its own.
TEST_F(Integrity, TheSameFeedbackSentAgainSoonIsStoredOnce) {
  const httplib::Params feedback{{"Content", "按钮太小了\n第二行"}, {"UIOptimize", "1"}, {"IsBug", "0"}, {"ContentError", "0"}};
  const std::string count = "SELECT COUNT(*) FROM feedback WHERE user_id = 1001";
  const long long before = db().number(count);
  const Value first = post("/Feedback/SubmitFeedback", feedback, pupil);
  ASSERT_EQ(first["success"], true) << first.dump();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(post("/Feedback/SubmitFeedback", feedback, pupil), first) << i;
  EXPECT_EQ(db().number(count), before + 1);

  httplib::Params otherText = feedback, otherKind = feedback;
  otherText.find("Content")->second = "按钮太小了";
  otherKind.find("IsBug")->second = "1";
  EXPECT_EQ(post("/Feedback/SubmitFeedback", otherText, pupil)["success"], true);
  EXPECT_EQ(post("/Feedback/SubmitFeedback", otherKind, pupil)["success"], true);
  EXPECT_EQ(db().number(count), before + 3);
  EXPECT_EQ(post("/Feedback/SubmitFeedback", feedback, loggedInToken(kTeacher))["success"], true);
  EXPECT_EQ(db().number("SELECT COUNT(*) FROM feedback WHERE user_id = 2001"), 1);
  // Sent again long after the first: a second one.
  db().exec("UPDATE feedback SET created_at = created_at - 3600 WHERE user_id = 1001;");
  EXPECT_EQ(post("/Feedback/SubmitFeedback", feedback, pupil), first);
  EXPECT_EQ(db().number(count), before + 4);
}

}  // namespace
