// One account used from two devices at once, each with its own token: an edit of the record made
// from an older copy is refused with the current one, the first answer of a question stands, a
// passage reopened on the other device shows what was answered, and a key of a write without a
// log-in answers only the token that sent it.
#include "server/DemoApiFixture.h"

namespace {

constexpr const char* kKeyHeader = "Idempotency-Key";
const char* const kChangedElsewhere = "资料已在其他设备上修改，请查看后重试";
const char* const kAlreadyAnswered = "这道题已经作答";

class TwoDevices : public DemoApi {
 protected:
  // A multipart POST as the app sends it, with the token and any further header fields.
  httplib::Result postRaw(const std::string& path, const std::string& token, const httplib::Params& fields,
                          httplib::Headers headers = {}) {
    if (!token.empty()) headers.emplace("access_token", token);
    httplib::MultipartFormDataItems form;
    for (const auto& [k, v] : fields) form.push_back({k, v, "", ""});
    return client->Post("/api" + path, headers, form);
  }
  Value post(const std::string& path, const std::string& token, const httplib::Params& fields,
             httplib::Headers headers = {}) {
    return envelope(postRaw(path, token, fields, std::move(headers)));
  }

  // Logs the user in on a new device: its token and the tag of the record the log-in gave.
  struct Device {
    std::string token, etag;
  };
  Device device(const Login& l) {
    Device d{freshToken(), ""};
    auto res = postRaw("/Account/Login", d.token,
                       {{"Mobile", l.mobile}, {"UserName", l.userName}, {"Password", encipher(l.password)},
                        {"UserType", l.userType}});
    EXPECT_EQ(envelope(res)["success"], true);
    if (res) d.etag = res->get_header_value("ETag");
    return d;
  }

  // An update of the record with If-Match `tag` ("" sends none).
  httplib::Result update(const Device& d, const httplib::Params& fields, const std::string& tag,
                         const std::string& key = "") {
    httplib::Headers headers;
    if (!tag.empty()) headers.emplace("If-Match", tag);
    if (!key.empty()) headers.emplace(kKeyHeader, key);
    return postRaw("/User/Update", d.token, fields, headers);
  }

  // The week-1 test of the pupil's class: choice, fill-in and drag questions.
  Value handOutTest(const std::string& token) {
    Value test = userGet("/api/Examination/ET", token, {{"Type", "9"}, {"TeachingPlanId", "11"}, {"WeekIndex", "1"}});
    EXPECT_EQ(test["success"], true) << test.dump();
    return test["data"];
  }
  // The first question of the hand-out of this type and drag kind.
  static Value questionOf(const Value& test, int type, int drag) {
    for (const auto& g : test["apiQuestionGroupList"]) {
      for (const auto& q : g["apiQuestionList"]) {
        if (q["QuestionType"] == type && q["IsDrag"] == drag && q["apiQuestionAnswerList"].size() >= 2) return q;
      }
    }
    ADD_FAILURE() << "no question of type " << type << (drag ? " (drag)" : "");
    return Value{{"StudentExaminationQuestionId", ""}, {"apiQuestionAnswerList", Value::array({Value::object(), Value::object()})}};
  }
  Value answer(const std::string& token, const Value& q, const std::string& value) {
    return post("/Examination/SubmitStudentExaminationQuestion", token,
                {{"studentExaminationQuestionId", stringValue(q["StudentExaminationQuestionId"])},
                 {"questionSubmitAnswerStr", value}});
  }
  static std::string option(const Value& q, std::size_t i) {
    return stringValue(q["apiQuestionAnswerList"][i]["QuestionAnswerId"]);
  }
  static void expectAlreadyAnswered(const Value& reply, const std::string& stored, const std::string& what) {
    EXPECT_EQ(reply["success"], false) << what << ": " << reply.dump();
    EXPECT_EQ(reply["code"], 409) << what;
    EXPECT_EQ(reply["message"], kAlreadyAnswered) << what;
    EXPECT_EQ(reply["data"], (Value{{"MyAnswer", stored}})) << what;
  }
};

// Device B changes the nickname; device A, still showing the record as it was, changes the mobile
// number and sends the nickname it shows with it: refused with the current record and its tag,
// nothing written, and accepted once it names that tag. No If-Match, or "*", updates as before.
TEST_F(TwoDevices, AnUpdateOfAnOlderCopyIsRefusedWithTheCurrentRecord) {
  const Device a = device(kPupil), b = device(kPupil);
  ASSERT_FALSE(a.etag.empty()) << "the log-in names the record's version";
  EXPECT_EQ(a.etag, b.etag);
  EXPECT_EQ(a.etag.front(), '"');

  auto changed = update(b, {{"NickName", "小明的平板"}}, b.etag);
  ASSERT_EQ(envelope(changed)["success"], true);
  const std::string afterB = changed->get_header_value("ETag");
  EXPECT_NE(afterB, a.etag);

  auto stale = update(a, {{"NickName", "小明"}, {"Mobile", "13700000777"}}, a.etag);
  const Value refused = envelope(stale);
  EXPECT_EQ(refused["success"], false);
  EXPECT_EQ(refused["code"], 412);
  EXPECT_EQ(refused["message"], kChangedElsewhere);
  EXPECT_EQ(refused["data"]["NickName"], "小明的平板");
  EXPECT_EQ(refused["data"]["Mobile"], kPupil.mobile);
  EXPECT_EQ(stale->get_header_value("ETag"), afterB);
  EXPECT_EQ(dbNumber("SELECT COUNT(*) FROM users WHERE id = 1001 AND nick_name = '小明的平板' AND unverified_mobile = ''"), 1);

  auto again = update(a, {{"Mobile", "13700000777"}}, afterB);
  ASSERT_EQ(envelope(again)["success"], true);
  EXPECT_EQ(envelope(again)["data"]["NickName"], "小明的平板");
  const std::string afterA = again->get_header_value("ETag");
  EXPECT_NE(afterA, afterB);
  // A list of tags naming the current one, "*" and no If-Match go on; a weak tag never matches.
  EXPECT_EQ(envelope(update(b, {{"NickName", "小明一"}}, "\"1001.999\", " + afterA))["success"], true);
  EXPECT_EQ(envelope(update(b, {{"NickName", "小明二"}}, "*"))["success"], true);
  EXPECT_EQ(envelope(update(b, {{"NickName", "小明三"}}, ""))["success"], true);
  auto now = update(b, {{"NickName", "小明四"}}, "");
  EXPECT_EQ(envelope(update(b, {{"NickName", "小明五"}}, "W/" + now->get_header_value("ETag")))["code"], 412);
  // Sending what the record already holds changes no version.
  auto same = update(b, {{"NickName", "小明四"}}, now->get_header_value("ETag"));
  EXPECT_EQ(same->get_header_value("ETag"), now->get_header_value("ETag"));
}

// The version rises with a change made by any statement, and a replayed update carries the tag
// it was first sent with, not the current one.
TEST_F(TwoDevices, TheVersionFollowsEveryChangeAndAReplayKeepsItsTag) {
  const Device a = device(kPupil), b = device(kPupil);
  auto first = update(a, {{"NickName", "小明甲"}}, a.etag, "rename-1");
  ASSERT_EQ(envelope(first)["success"], true);
  const std::string tag = first->get_header_value("ETag");

  dbExec("UPDATE users SET nick_name = '别处改的' WHERE id = 1001");
  EXPECT_EQ(envelope(update(b, {{"NickName", "小明乙"}}, tag))["code"], 412);
  dbExec("UPDATE users SET power_count = power_count + 1 WHERE id = 1001");
  const std::string current = device(kPupil).etag;
  EXPECT_NE(current, tag);

  auto replayed = update(a, {{"NickName", "小明甲"}}, a.etag, "rename-1");
  ASSERT_TRUE(replayed);
  EXPECT_EQ(replayed->get_header_value("Idempotency-Replayed"), "true");
  EXPECT_EQ(replayed->get_header_value("ETag"), tag);
  // The power count is no part of the version.
  EXPECT_EQ(envelope(update(b, {{"NickName", "小明丙"}}, current))["success"], true);
}

// Two devices of one pupil in one attempt: the first answer of a question stands, the same answer
// again succeeds, another is refused with the stored one; a question with blanks or dragged
// words keeps each blank's first answer and leaves the others open.
TEST_F(TwoDevices, TheFirstAnswerOfAQuestionStands) {
  const std::string a = loggedInToken(kPupil), b = loggedInToken(kPupil);
  const Value test = handOutTest(a);
  ASSERT_EQ(handOutTest(b)["StudentExaminationId"], test["StudentExaminationId"]);

  const Value choice = questionOf(test, 1, 0);
  std::string right, wrong;
  for (const auto& o : choice["apiQuestionAnswerList"]) {
    (o["IsCorrect"] == 1 ? right : wrong) = stringValue(o["QuestionAnswerId"]);
  }
  ASSERT_EQ(answer(a, choice, right)["success"], true);
  expectAlreadyAnswered(answer(b, choice, wrong), right, "a wrong choice after a right one");
  EXPECT_EQ(answer(b, choice, right)["success"], true) << "the same answer again";
  EXPECT_EQ(dbNumber("SELECT option_id FROM exam_answers WHERE attempt_question_id = " +
                     stringValue(choice["StudentExaminationQuestionId"])),
            std::stoll(right));

  const Value fill = questionOf(test, 3, 0);
  ASSERT_EQ(answer(a, fill, option(fill, 0) + "|apples")["success"], true);
  expectAlreadyAnswered(answer(b, fill, option(fill, 0) + "|pears"), option(fill, 0) + "|apples", "a blank typed again");
  EXPECT_EQ(answer(b, fill, option(fill, 1) + "|is")["success"], true) << "another blank is open";
  EXPECT_EQ(answer(a, fill, option(fill, 1) + "|is")["success"], true);

  const Value drag = questionOf(test, 3, 1);
  ASSERT_EQ(answer(a, drag, option(drag, 0) + "|0")["success"], true);
  expectAlreadyAnswered(answer(b, drag, option(drag, 0) + "|1"), option(drag, 0) + "|0", "a chip moved");
  expectAlreadyAnswered(answer(b, drag, option(drag, 1) + "|0"), option(drag, 0) + "|0", "a blank taken");
  EXPECT_EQ(answer(b, drag, option(drag, 1) + "|1")["success"], true);

  const Value oneBlank = questionOf(test, 1, 1);
  ASSERT_EQ(answer(a, oneBlank, option(oneBlank, 1) + "|")["success"], true);
  expectAlreadyAnswered(answer(b, oneBlank, option(oneBlank, 0) + "|"), option(oneBlank, 1) + "|", "another chip");

  // Device B's hand-out shows what device A answered.
  const Value onB = handOutTest(b);
  for (const auto& g : onB["apiQuestionGroupList"]) {
    for (const auto& q : g["apiQuestionList"]) {
      if (q["StudentExaminationQuestionId"] == choice["StudentExaminationQuestionId"]) {
        EXPECT_EQ(q["MyAnswer"], right);
        EXPECT_EQ(q["State"], 1);
      }
    }
  }
}

// A passage answered on device A and opened on device B, as a task item and as a redo: each
// answered question carries its stored answer, its state and its mark, as a test's hand-out does.
TEST_F(TwoDevices, AReopenedPassageCarriesItsAnswers) {
  const std::string a = loggedInToken(kPupil), b = loggedInToken(kPupil);
  auto passage = [&](const std::string& token) {
    return userGet("/api/TextBook/TeachingTaskItem", token,
                   {{"bType", "1"}, {"Type", "Next"}, {"TeachingTaskId", "1111"},
                    {"ClassTextBookIdOrMyTextBookId", "1"}, {"TeachingTaskItemId", "11113"}})["data"];
  };
  // Answers the choice rightly and the blank with `typed`; the list as device B then gets it.
  auto answerOnA = [&](const Value& p, const std::string& typed) {
    const Value& qs = p["QuestionList"];
    std::string right;
    for (const auto& o : qs[0]["AnswerList"]) {
      if (stringValue(o["IsCorrect"]) == "1") right = stringValue(o["QuestionAnswerId"]);
    }
    EXPECT_EQ(post("/Examination/SubmitStudentExaminationQuestion", a,
                   {{"StudentExaminationQuestionId", stringValue(qs[0]["StudentExaminationQuestionId"])},
                    {"questionSubmitAnswerStr", right}})["success"], true);
    EXPECT_EQ(post("/Examination/SubmitStudentExaminationQuestion", a,
                   {{"studentExaminationQuestionId", stringValue(qs[2]["StudentExaminationQuestionId"])},
                    {"questionSubmitAnswerStr", stringValue(qs[2]["AnswerList"][0]["QuestionAnswerId"]) + "|" + typed}})["success"],
              true);
    return right;
  };
  // By value: a key missing from the reply reads as null.
  auto expectShown = [&](Value qs, const std::string& right, const std::string& typed, int typedRight) {
    ASSERT_EQ(qs.size(), 3u);
    EXPECT_EQ(qs[0]["MyAnswer"], right);
    EXPECT_EQ(qs[0]["State"], 1);
    EXPECT_EQ(qs[0]["IsCorrect"], 1);
    EXPECT_EQ(qs[1]["State"], 0) << "the stem-only question is open";
    EXPECT_EQ(qs[1]["MyAnswer"], "");
    EXPECT_EQ(qs[2]["State"], 1);
    EXPECT_EQ(qs[2]["IsCorrect"], typedRight);
    EXPECT_EQ(qs[2]["AnswerList"][0]["MyAnswer"], typed);
  };

  const Value item = passage(a);
  const std::string right = answerOnA(item, "apple");
  const Value onB = passage(b);
  EXPECT_EQ(onB["StudentExaminationId"], item["StudentExaminationId"]);
  expectShown(onB["QuestionList"], right, "apple", 1);

  // The redo of the submitted passage, answered on A and handed out again on B.
  ASSERT_EQ(post("/Examination/SubmitStudentExamination", a, {{"studentExaminationId", stringValue(item["StudentExaminationId"])}})["success"], true);
  auto redo = [&](const std::string& token) {
    return userGet("/api/Examination/ET", token,
                   {{"Type", "15"}, {"StudentExaminationId", stringValue(item["StudentExaminationId"])}})["data"];
  };
  const Value retry = redo(a);
  ASSERT_EQ(retry["RedoQuestionsDiscourse"], true);
  EXPECT_EQ(retry["QuestionList"][0]["State"], 0) << "a new attempt starts unanswered";
  answerOnA(retry, "pear");
  expectShown(redo(b)["QuestionList"], right, "pear", 0);
}

// A binding of a mobile number (a write without a log-in) sent with a key: the token that sent it
// gets its reply again, a second device of the same user sending the same key and fields is a
// write of its own, refused without anyone's record.
TEST_F(TwoDevices, AKeyOfAWriteWithoutALogInAnswersOnlyItsToken) {
  auto get = [&](const std::string& path, const httplib::Params& fields) { return userGet(path, "", fields); };
  Value grant = post("/OAuthPlatform/Authorize", "", {{"platform", "997"}, {"openid", "wx-newpupil-01"}, {"password", "wx123456"}});
  ASSERT_EQ(grant["success"], true) << grant.dump();
  const std::string first = freshToken();
  const Value pending = post("/Account/OAuthLogin", first,
                             {{"openType", "WeChat"}, {"openid", "wx-newpupil-01"},
                              {"openToken", stringValue(grant["data"]["token"])}, {"UserType", "Student-"},
                              {"NickName", "两台设备"}});
  ASSERT_EQ(pending["code"], 3) << pending.dump();
  const std::string number = "13700000888";
  ASSERT_EQ(get("/api/SMS/Send", {{"Mobile", number}, {"Type", "5"}})["success"], true);
  const std::string code = stringValue(get("/api/Test/LastSmsCode", {{"Mobile", number}})["data"]["Code"]);
  const httplib::Params binding{{"Mobile", number}, {"SMSCode", code}};

  auto bound = postRaw("/User/UpdateMobile", first, binding, {{kKeyHeader, "bind-1"}});
  const Value record = envelope(bound);
  ASSERT_EQ(record["success"], true) << record.dump();
  EXPECT_FALSE(bound->get_header_value("ETag").empty());
  auto resent = postRaw("/User/UpdateMobile", first, binding, {{kKeyHeader, "bind-1"}});
  ASSERT_TRUE(resent);
  EXPECT_EQ(resent->get_header_value("Idempotency-Replayed"), "true");
  EXPECT_EQ(resent->body, bound->body);

  // The same user's second device, logged in through the platform too.
  Value grant2 = post("/OAuthPlatform/Authorize", "", {{"platform", "997"}, {"openid", "wx-newpupil-01"}, {"password", "wx123456"}});
  const std::string second = freshToken();
  ASSERT_EQ(post("/Account/OAuthLogin", second,
                 {{"openType", "WeChat"}, {"openid", "wx-newpupil-01"},
                  {"openToken", stringValue(grant2["data"]["token"])}, {"UserType", "Student-"}})["success"], true);
  for (const std::string& token : {second, freshToken()}) {
    auto other = postRaw("/User/UpdateMobile", token, binding, {{kKeyHeader, "bind-1"}});
    const Value reply = envelope(other);
    EXPECT_EQ(other->get_header_value("Idempotency-Replayed"), "");
    EXPECT_EQ(reply["success"], false) << reply.dump();
    EXPECT_TRUE(reply["data"].is_null()) << "no one else's record: " << reply.dump();
  }
}

// A database of an older build, without the record's version and with keys of writes without a
// log-in that named no token, gains the version and scoped keys at its first start: the keys of
// users are kept, the others dropped.
TEST_F(TwoDevices, ADatabaseOfAnOlderBuildGainsTheVersionAndScopedKeys) {
  const Device a = device(kPupil);
  ASSERT_EQ(envelope(update(a, {{"NickName", "旧库小明"}}, "", "old-key"))["success"], true);
  dbExec(
      "DROP TRIGGER users_record_version; ALTER TABLE users DROP COLUMN record_version;"
      "ALTER TABLE idempotency_keys RENAME TO keys_now;"
      "CREATE TABLE idempotency_keys (user_id INTEGER NOT NULL, key TEXT NOT NULL, method TEXT NOT NULL,"
      " path TEXT NOT NULL, fingerprint TEXT NOT NULL, reply TEXT NOT NULL, created_at INTEGER NOT NULL,"
      " PRIMARY KEY (user_id, key));"
      "INSERT INTO idempotency_keys SELECT user_id, key, method, path, fingerprint, reply, created_at FROM keys_now;"
      "INSERT INTO idempotency_keys VALUES (0, 'nobodys', 'GET', '/api/SMS/Send', 'x', '{}', strftime('%s', 'now'));"
      "DROP TABLE keys_now;");
  server->restart();
  client = std::make_unique<httplib::Client>("127.0.0.1", server->port());

  EXPECT_EQ(device(kPupil).etag, "\"1001.1\"");
  auto replayed = update(a, {{"NickName", "旧库小明"}}, "", "old-key");
  ASSERT_TRUE(replayed);
  EXPECT_EQ(replayed->get_header_value("Idempotency-Replayed"), "true");
  EXPECT_EQ(dbNumber("SELECT COUNT(*) FROM idempotency_keys WHERE user_id = 0"), 0);
  EXPECT_EQ(envelope(update(a, {{"NickName", "新库小明"}}, "\"1001.1\""))["success"], true);
}

}  // namespace
