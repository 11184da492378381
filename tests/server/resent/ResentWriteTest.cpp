// Writes sent again with the header Idempotency-Key: a write whose reply was lost, sent again
// with its key, takes effect once and gets the first reply, even across a restart of the server;
// sixteen identical writes with one key at once take effect once; a key is its user's, names one
// request, is stored only for a success and is forgotten after a day.
#include <sqlite3.h>

#include <functional>
#include <optional>
#include <thread>

#include "server/DemoApiFixture.h"
#include "support/DroppingProxy.h"

namespace {

const Login kHong{"13800000002", "xiaohong", "123456", "Student-"};
constexpr const char* kKeyHeader = "Idempotency-Key";

struct Write {
  bool post;
  std::string path;  // under /api
  httplib::Params fields;
};

// One write of the table below: who sends it, and what it changes (a number read from the
// database, which the write moves by `effect`).
struct Case {
  const char* what;
  const Login* user;
  std::function<Write(class ResentWrites&, const std::string& token)> write;
  const char* changed;
  long long effect;
};

class ResentWrites : public DemoApi {
 public:
  // A test handed out to the pupil: one of its choice questions, with its right option and a
  // wrong one.
  struct Choice {
    std::string question, right, wrong;
  };
  Choice aChoiceQuestion(const std::string& token) {
    Value test = userGet("/api/Examination/ET", token,
                         {{"Type", "17"}, {"TeachingTaskId", "1113"}, {"ClassTextBookIdOrMyTextBookId", "1"}});
    EXPECT_EQ(test["success"], true) << test.dump();
    for (const auto& g : test["data"]["apiQuestionGroupList"]) {
      for (const auto& q : g["apiQuestionList"]) {
        if (q["QuestionType"] != 1 || q["IsDrag"] != 0) continue;
        Choice c{stringValue(q["StudentExaminationQuestionId"]), "", ""};
        for (const auto& o : q["apiQuestionAnswerList"]) {
          (o["IsCorrect"] == 1 ? c.right : c.wrong) = stringValue(o["QuestionAnswerId"]);
        }
        if (!c.right.empty() && !c.wrong.empty()) return c;
      }
    }
    ADD_FAILURE() << "no choice question";
    return {};
  }

 protected:
  // Runs `check` for each case on a fresh server: the case's user logged in, its write, and what
  // the write changes as it stood before.
  void eachCase(const std::function<void(const Case&, const std::string& token, const Write&, long long before)>& check) {
    for (const Case& c : cases()) {
      SCOPED_TRACE(c.what);
      freshServer();
      const std::string token = loggedInToken(*c.user);
      const Write w = c.write(*this, token);
      check(c, token, w, dbNumber(c.changed));
    }
  }

  // A fresh server and client for the next case.
  void freshServer() {
    server = std::make_unique<DemoServer>();
    ASSERT_GT(server->port(), 0);
    client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  }

  static httplib::Result send(httplib::Client& c, const Write& w, const std::string& token,
                              const std::optional<std::string>& key) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("access_token", token);
    if (key) headers.emplace(kKeyHeader, *key);
    if (!w.post) return c.Get("/api" + w.path, w.fields, headers);
    httplib::MultipartFormDataItems form;
    for (const auto& [k, v] : w.fields) form.push_back({k, v, "", ""});
    return c.Post("/api" + w.path, headers, form);
  }
  Value sendHere(const Write& w, const std::string& token, const std::optional<std::string>& key) {
    return envelope(send(*client, w, token, key));
  }

  // `count` identical requests at once, each on a connection of its own. A write held on the
  // database from outside for a second keeps the first from finishing before the others came.
  std::vector<std::optional<httplib::Response>> atOnce(int count, const Write& w, const std::string& token,
                                                      const std::string& key) {
    sqlite3* holder = nullptr;
    sqlite3_open(server->dbPath().c_str(), &holder);
    sqlite3_busy_timeout(holder, 10000);
    sqlite3_exec(holder, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
    std::vector<std::optional<httplib::Response>> replies(static_cast<std::size_t>(count));
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
      threads.emplace_back([&, i] {
        httplib::Client own("127.0.0.1", server->port());
        own.set_read_timeout(60, 0);
        if (auto res = send(own, w, token, key)) replies[static_cast<std::size_t>(i)] = *res;
      });
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    sqlite3_exec(holder, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    for (auto& t : threads) t.join();
    return replies;
  }

  std::vector<Case> cases() {
    return {
        {"a class created", &kTeacher,
         [](ResentWrites&, const std::string&) { return Write{true, "/Teacher/CreateClass", {{"Name", "重发的班级"}}}; },
         "SELECT COUNT(*) FROM classes WHERE name = '重发的班级'", 1},
        {"a class joined", &kHong,
         [](ResentWrites&, const std::string&) { return Write{true, "/Student/StudentJoinClass", {{"ClassId", "1"}}}; },
         "SELECT COUNT(*) FROM class_members WHERE user_id = 1002", 1},
        {"a daily sign-in", &kPupil, [](ResentWrites&, const std::string&) { return Write{false, "/Sign/doSign", {}}; },
         "SELECT power_count FROM users WHERE id = 1001", 5},
        {"an answer", &kPupil,
         [](ResentWrites& t, const std::string& token) {
           const Choice c = t.aChoiceQuestion(token);
           return Write{true, "/Examination/SubmitStudentExaminationQuestion",
                        {{"studentExaminationQuestionId", c.question}, {"questionSubmitAnswerStr", c.right}}};
         },
         "SELECT COUNT(*) FROM exam_answers", 1},
    };
  }
};

// The reply is lost after the server acted (a proxy throws it away), the server is stopped and
// started again, and the app sends the write again with its key: the first reply, marked as
// given again, and the write done once.
TEST_F(ResentWrites, AWriteWhoseReplyWasLostIsDoneOnceWhenSentAgain) {
  eachCase([&](const Case& c, const std::string& token, const Write& w, long long before) {
    {
      DroppingProxy proxy(server->port());
      proxy.dropOnce(w.path);
      httplib::Client viaProxy("127.0.0.1", proxy.port());
      EXPECT_FALSE(send(viaProxy, w, token, "lost-reply-1"));
      EXPECT_EQ(proxy.answered(w.path), 1u);
    }
    EXPECT_EQ(dbNumber(c.changed), before + c.effect) << "the server did not act";
    server->restart();
    client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
    auto again = send(*client, w, token, "lost-reply-1");
    ASSERT_TRUE(again);
    EXPECT_EQ(parseJSON(again->body).value_or(Value())["success"], true) << again->body;
    EXPECT_EQ(again->get_header_value("Idempotency-Replayed"), "true");
    EXPECT_EQ(dbNumber(c.changed), before + c.effect);
  });
}

// Sixteen identical writes with one key at once: one runs, the others wait for it and get its
// reply byte for byte.
TEST_F(ResentWrites, SixteenWritesWithOneKeyAtOnceAreDoneOnce) {
  eachCase([&](const Case& c, const std::string& token, const Write& w, long long before) {
    const auto replies = atOnce(16, w, token, "sixteen-at-once");
    int replayed = 0;
    for (const auto& r : replies) {
      ASSERT_TRUE(r) << "no reply";
      EXPECT_EQ(parseJSON(r->body).value_or(Value())["success"], true) << r->body;
      EXPECT_EQ(r->body, replies.front()->body);
      replayed += r->get_header_value("Idempotency-Replayed") == "true";
    }
    EXPECT_EQ(replayed, 15);
    EXPECT_EQ(dbNumber(c.changed), before + c.effect);
  });
}

// An answer whose reply was lost, then another answer to the same question, then the first sent
// again with its key: the other is refused with the stored answer, the first is given its reply
// again, and the first answer stays.
TEST_F(ResentWrites, AnAnswerSentAgainLateKeepsTheFirstAnswer) {
  const std::string token = loggedInToken(kPupil);
  const Choice c = aChoiceQuestion(token);
  auto answer = [&](const std::string& option) {
    return Write{true, "/Examination/SubmitStudentExaminationQuestion",
                 {{"studentExaminationQuestionId", c.question}, {"questionSubmitAnswerStr", option}}};
  };
  ASSERT_EQ(sendHere(answer(c.right), token, "first-answer")["success"], true);
  const Value changed = sendHere(answer(c.wrong), token, "changed-answer");
  EXPECT_EQ(changed["code"], 409) << changed.dump();
  EXPECT_EQ(changed["data"]["MyAnswer"], c.right);
  auto again = send(*client, answer(c.right), token, "first-answer");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->get_header_value("Idempotency-Replayed"), "true");
  EXPECT_EQ(dbNumber("SELECT option_id FROM exam_answers WHERE attempt_question_id = " + c.question),
            std::stoll(c.right));
}

// A key is 1 to 64 printable ASCII characters; one that is not is refused and nothing is written.
TEST_F(ResentWrites, AKeyOfAnotherFormIsRefusedAndNothingIsWritten) {
  const std::string token = loggedInToken(kTeacher);
  const Write create{true, "/Teacher/CreateClass", {{"Name", "标识班"}}};
  const std::string counted = "SELECT COUNT(*) FROM classes WHERE name = '标识班'";
  for (const std::string& key : {std::string(), std::string(65, 'k'), std::string("two words"),
                                 std::string("钥匙"), std::string("tab\there")}) {
    Value reply = sendHere(create, token, key);
    EXPECT_EQ(reply["success"], false) << key;
    EXPECT_EQ(reply["message"], "请求标识格式不正确") << key;
  }
  EXPECT_EQ(dbNumber(counted), 0);
  // Taken as sent: "%41" is not "A".
  for (const std::string& key : {std::string("k"), std::string(64, '~'), std::string("!#$%&'()*+,-./:;<=>?@[]^_`{|}"),
                                 std::string("%41"), std::string("A")}) {
    EXPECT_EQ(sendHere(create, token, key)["success"], true) << key;
  }
  EXPECT_EQ(dbNumber(counted), 5);
}

// A key names one request of one user: the same key with other fields or another path is
// refused, another user's same key is a write of its own, a refusal leaves the key free, and a
// write without a log-in is named by its key and the token that sent it (here none).
TEST_F(ResentWrites, AKeyNamesOneRequestOfOneUser) {
  const std::string teacher = loggedInToken(kTeacher), other = loggedInToken({"13900000002", "zhanglaoshi", "123456", "Teacher-"});
  const std::string counted = "SELECT COUNT(*) FROM classes WHERE name LIKE '一号%'";
  const Write first{true, "/Teacher/CreateClass", {{"Name", "一号班"}}};
  ASSERT_EQ(sendHere(first, teacher, "k1")["success"], true);
  auto firstReply = send(*client, first, teacher, "k1");
  ASSERT_TRUE(firstReply);
  EXPECT_EQ(firstReply->get_header_value("Idempotency-Replayed"), "true");
  for (const Write& another : {Write{true, "/Teacher/CreateClass", {{"Name", "一号班二"}}},
                               Write{true, "/Teacher/CreateClass", {{"Name", "一号班"}, {"Extra", "1"}}},
                               Write{false, "/Sign/doSign", {}}}) {
    Value refused = sendHere(another, teacher, "k1");
    EXPECT_EQ(refused["success"], false) << another.path;
    EXPECT_EQ(refused["message"], "请求标识已用于另一个请求") << another.path;
  }
  EXPECT_EQ(dbNumber(counted), 1);
  // Another teacher's k1 is a write of its own.
  EXPECT_EQ(sendHere(first, other, "k1")["success"], true);
  EXPECT_EQ(dbNumber(counted), 2);
  // A refusal stores nothing: the key then runs afresh with what was missing.
  Value empty = sendHere(Write{true, "/Teacher/CreateClass", {{"Name", ""}}}, teacher, "k2");
  EXPECT_EQ(empty["message"], "班级名称不能为空");
  EXPECT_EQ(sendHere(Write{true, "/Teacher/CreateClass", {{"Name", "一号班三"}}}, teacher, "k2")["success"], true);
  EXPECT_EQ(dbNumber(counted), 3);
  // A code sent without a log-in, sent again with its key: one code sent.
  const Write code{false, "/SMS/Send", {{"Mobile", "13700000401"}, {"Type", "1"}}};
  ASSERT_EQ(sendHere(code, "", "code-1")["success"], true);
  auto resent = send(*client, code, "", "code-1");
  ASSERT_TRUE(resent);
  EXPECT_EQ(envelope(resent)["success"], true) << resent->body;
  EXPECT_EQ(resent->get_header_value("Idempotency-Replayed"), "true");
  EXPECT_EQ(dbNumber("SELECT COUNT(*) FROM sms_sends WHERE mobile = '13700000401'"), 1);
}

// A key is kept a day: past that the same key is a new write, and the old key is deleted.
TEST_F(ResentWrites, AKeyIsForgottenAfterADay) {
  const std::string token = loggedInToken(kTeacher);
  const Write create{true, "/Teacher/CreateClass", {{"Name", "昨天的班"}}};
  ASSERT_EQ(sendHere(create, token, "yesterday")["success"], true);
  ASSERT_EQ(sendHere(Write{true, "/Teacher/CreateClass", {{"Name", "别的班"}}}, token, "other")["success"], true);
  dbExec("UPDATE idempotency_keys SET created_at = created_at - 86401");
  auto again = send(*client, create, token, "yesterday");
  ASSERT_TRUE(again);
  EXPECT_EQ(envelope(again)["success"], true) << again->body;
  EXPECT_EQ(again->get_header_value("Idempotency-Replayed"), "");
  EXPECT_EQ(dbNumber("SELECT COUNT(*) FROM classes WHERE name = '昨天的班'"), 2);
  EXPECT_EQ(dbNumber("SELECT COUNT(*) FROM idempotency_keys"), 1);
}

}  // namespace
