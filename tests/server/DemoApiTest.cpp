// The demo server over loopback HTTP: the signed token request, log-in with the enciphered
// password, the user scope of user paths and the reply envelope.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <ctime>
#include <string>
#include <vector>

#include "crypto/Base64.h"
#include "crypto/DesCbc.h"
#include "crypto/Digest.h"
#include "crypto/Hex.h"
#include "foundation/Settings.h"
#include "foundation/Value.h"
#include "support/DemoServer.h"
#include "support/TestEnv.h"
#include "DemoApiFixture.h"

namespace {

// Two requests with the same timestamp but different nonces must both succeed and get different
// tokens of at least 32 lower-case hex characters.
TEST_F(DemoApi, SignedTokenRequestGetsRandomToken) {
  const std::string ts = std::to_string(now());
  Value first = tokenRequest(ts, "4711", sign(ts, "4711"));
  ASSERT_EQ(first["success"], true) << first.dump();
  EXPECT_EQ(first["code"], 0);
  const std::string token = first["data"]["access_token"].get<std::string>();
  EXPECT_GE(token.size(), 32u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);

  Value second = tokenRequest(ts, "4712", sign(ts, "4712"));
  ASSERT_EQ(second["success"], true);
  EXPECT_NE(second["data"]["access_token"], first["data"]["access_token"]);
}

// Each case changes one thing from a valid request, and every one must fail with code 1 and null
// data.
TEST_F(DemoApi, TokenRequestRefusals) {
  const long long t = now();
  const std::string ts = std::to_string(t);
  struct Case {
    std::string what, timestamp, nonce, signature, appid;
  };
  // A thousand seconds before or after now must both fall outside what the server accepts.
  const std::string stale = std::to_string(t - 1000), future = std::to_string(t + 1000);
  const std::vector<Case> cases = {
      {"wrong signature", ts, "5001", sign(ts, "5002"), "iphone"},
      {"signature of another secret", ts, "5003",
       Hex::lower(Digest::md5("other1" + ts + "5003")), "iphone"},
      {"upper-case text of a wrong digest", ts, "5004", "ABCDEF", "iphone"},
      {"stale timestamp", stale, "5005", sign(stale, "5005"), "iphone"},
      {"timestamp from the future", future, "5006", sign(future, "5006"), "iphone"},
      {"timestamp not a number", "12ab", "5007", sign("12ab", "5007"), "iphone"},
      {"no nonce", ts, "", sign(ts, ""), "iphone"},
      {"no signature", ts, "5008", "", "iphone"},
      {"unknown app", ts, "5009", sign(ts, "5009"), "android"},
  };
  for (const auto& c : cases) {
    Value reply = tokenRequest(c.timestamp, c.nonce, c.signature, c.appid);
    expectRefused(reply, c.what);
    EXPECT_EQ(reply["code"], 1) << c.what;
    // Nonces 5001 to 5009 are distinct, so no case can be refused merely as a replay of an earlier
    // one.
    EXPECT_TRUE(reply["data"].is_null()) << c.what;
  }
  // None of the refusals used its nonce up.
  Value ok = tokenRequest(ts, "5001", sign(ts, "5001"));
  // Reuses the first case's nonce 5001 with a correct signature: had the wrong-signature refusal
  // stored the nonce, this request would be a replay and fail.
  EXPECT_EQ(ok["success"], true) << ok.dump();
}

// A timestamp and nonce pair that has been used is refused, while changing either part makes a new
// request.
TEST_F(DemoApi, OnlyAReplayedTimestampAndNonceAreRefused) {
  const long long t = now();
  const std::string ts = std::to_string(t);
  ASSERT_EQ(tokenRequest(ts, "6001", sign(ts, "6001"))["success"], true);
  expectRefused(tokenRequest(ts, "6001", sign(ts, "6001")), "replay");
  // The same timestamp written another way is the same timestamp.
  expectRefused(tokenRequest("0" + ts, "6001", sign("0" + ts, "6001")), "replay with a leading zero");
  // The same nonce under another timestamp is another request: a four-digit nonce pool cannot
  // run out.
  const std::string later = std::to_string(t + 1);
  // With t + 1 the pair differs, so nonce 6001 is accepted again.
  EXPECT_EQ(tokenRequest(later, "6001", sign(later, "6001"))["success"], true);
  EXPECT_EQ(tokenRequest(ts, "6002", sign(ts, "6002"))["success"], true);
  // The pair (t + 1, 6001) is now used as well, so it is refused in turn.
  expectRefused(tokenRequest(later, "6001", sign(later, "6001")), "replay under the later timestamp");
}

TEST_F(DemoApi, EnvelopeOfPublicPaths) {
  // The init path needs no token and answers the fixed data object with IsShowReferrer 0.
  Value init = envelope(client->Get("/api/App/Init"));
  EXPECT_EQ(init["success"], true);
  EXPECT_EQ(init["data"], (Value{{"IsShowReferrer", 0}}));

  // An unknown path is no success either, and says so in the same shape.
  auto missing = client->Get("/api/No/Such");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  auto body = parseJSON(missing->body);
  ASSERT_TRUE(body);
  EXPECT_EQ((*body)["success"], false);
}

// The pupil's log-in data must hold each listed key with no null value anywhere, including keys
// not listed.
TEST_F(DemoApi, LoginAnswersTheFullUserRecord) {
  const std::string token = freshToken();
  Value reply = login(kPupil, token);
  ASSERT_EQ(reply["success"], true) << reply.dump();
  const Value& user = reply["data"];
  for (const char* key : {"UserId", "UserName", "NickName", "Avatar", "Mobile", "PowerCount",
                          "RegionName", "RegionCode", "Referrer", "ReferrerQrCode", "TodaySigned"}) {
    ASSERT_TRUE(user.contains(key)) << key;
    EXPECT_FALSE(user[key].is_null()) << key;
  }
  // Any key the server adds later must be non-null too, not only the eleven listed above.
  for (const auto& [key, value] : user.items()) EXPECT_FALSE(value.is_null()) << key;
  EXPECT_EQ(user["UserName"], "xiaoming");
  EXPECT_EQ(user["Mobile"], "13800000001");
  EXPECT_EQ(user["RegionName"], "海淀区");
  EXPECT_EQ(user["TodaySigned"], 0);
  // stringValue accepts the UserId whether it is a string or a number.
  EXPECT_FALSE(stringValue(user["UserId"]).empty());

  // The teacher logs in with the teacher type; a pupil account does not pass as a teacher.
  Value teacher = login(kTeacher, freshToken());
  ASSERT_EQ(teacher["success"], true) << teacher.dump();
  // A fresh token for the teacher, since the pupil's token is already bound to the pupil.
  EXPECT_NE(teacher["data"]["UserId"], user["UserId"]);
  Login pupilAsTeacher = kPupil;
  pupilAsTeacher.userType = "Teacher-";
  // Same mobile, user name and password as the pupil, only the type changed, so the refusal comes
  // from the type alone.
  expectRefused(login(pupilAsTeacher, freshToken()), "pupil as teacher");
}

// A url-encoded body instead of multipart, no access_token form field, and "Student" without the
// trailing hyphen must still log in.
TEST_F(DemoApi, LoginAsUrlEncodedFormWithHyphenlessType) {
  const std::string token = freshToken();
  httplib::Params form{{"Mobile", kPupil.mobile}, {"UserName", kPupil.userName},
                       {"Password", encipher(kPupil.password)}, {"UserType", "Student"}};
  Value reply = envelope(client->Post("/api/Account/Login", {{"access_token", token}}, form));
  EXPECT_EQ(reply["success"], true) << reply.dump();
}

// One token serves every case, so a failed log-in must leave the token usable.
TEST_F(DemoApi, WrongCredentialsAreJustAWrongLogin) {
  const std::string token = freshToken();
  struct Case {
    std::string what;
    Login login;
  };
  // Each case must get the same message, so a reply never reveals which of mobile, user name or
  // password was wrong.
  const std::vector<Case> cases = {
      {"wrong password", {kPupil.mobile, kPupil.userName, "654321", kPupil.userType}},
      {"empty password", {kPupil.mobile, kPupil.userName, "", kPupil.userType}},
      {"wrong user name", {kPupil.mobile, "xiaohong", kPupil.password, kPupil.userType}},
      {"user name of another account", {kPupil.mobile, "laoshi", kPupil.password, kPupil.userType}},
      {"unknown mobile", {"13800000009", kPupil.userName, kPupil.password, kPupil.userType}},
      {"quote in the user name", {kPupil.mobile, "xiaoming' OR '1'='1", kPupil.password, kPupil.userType}},
      {"comment in the user name", {kPupil.mobile, "xiaoming'--", "x", kPupil.userType}},
      {"statement in the mobile", {"1'; DROP TABLE users; --", kPupil.userName, kPupil.password, kPupil.userType}},
  };
  for (const auto& c : cases) {
    Value reply = login(c.login, token);
    expectRefused(reply, c.what);
    EXPECT_EQ(reply["message"], "手机号、用户名或密码错误") << c.what;
    EXPECT_TRUE(reply["data"].is_null()) << c.what;
  }
  // A password sent in clear or as broken Base64 does not decipher.
  for (const std::string& raw : {std::string("123456"), std::string("!!!!"), Base64::encode("1234567")}) {
    httplib::Params form{{"Mobile", kPupil.mobile}, {"UserName", kPupil.userName},
                         {"Password", raw}, {"UserType", kPupil.userType}};
    expectRefused(envelope(client->Post("/api/Account/Login", {{"access_token", token}}, form)), raw);
  }
  // The accounts are all still there and the right password still works (once the failures
  // counted against the pupil from this address are forgotten).
  ASSERT_EQ(envelope(client->Get("/api/Test/ResetLoginThrottle"))["success"], true);
  // Logging in with the same token again after the failures confirms the table and both accounts
  // survived the SQL text in the cases above.
  EXPECT_EQ(login(kPupil, token)["success"], true);
  EXPECT_EQ(login(kTeacher, freshToken())["success"], true);
}

TEST_F(DemoApi, LoginNeedsAnIssuedToken) {
  // An empty token and a well-formed 32-character hex token the server never issued are both
  // refused.
  expectRefused(login(kPupil, ""), "no token");
  expectRefused(login(kPupil, "0123456789abcdef0123456789abcdef"), "made-up token");
}

// User paths take the user from the header token alone; a UserId field can only match it, never
// choose another user.
TEST_F(DemoApi, UserPathsAnswerOnlyTheTokensUser) {
  const std::string pupilToken = freshToken();
  Value pupil = login(kPupil, pupilToken);
  ASSERT_EQ(pupil["success"], true);
  const std::string pupilId = stringValue(pupil["data"]["UserId"]);
  Value teacher = login(kTeacher, freshToken());
  ASSERT_EQ(teacher["success"], true);
  const std::string teacherId = stringValue(teacher["data"]["UserId"]);

  Value power = userGet("/api/User/GetPowerQuantity", pupilToken, {{"UserId", pupilId}});
  EXPECT_EQ(power["success"], true) << power.dump();
  // The power count must equal the PowerCount reported at log-in, since nothing has changed it in
  // between.
  EXPECT_EQ(power["data"], pupil["data"]["PowerCount"]);
  // The field may be empty: the user still comes from the token.
  EXPECT_EQ(userGet("/api/User/GetPowerQuantity", pupilToken, {{"UserId", ""}})["success"], true);

  struct Case {
    std::string what, token;
    httplib::Params fields;
  };
  const std::vector<Case> cases = {
      {"another user's UserId", pupilToken, {{"UserId", teacherId}}},
      {"unbound token", freshToken(), {{"UserId", pupilId}}},
      {"made-up token", "0123456789abcdef0123456789abcdef", {{"UserId", pupilId}}},
      {"no token", "", {{"UserId", pupilId}}},
      {"field token differs from header", pupilToken, {{"UserId", pupilId}, {"access_token", "ff"}}},
  };
  for (const auto& c : cases) {
    Value reply = userGet("/api/User/GetPowerQuantity", c.token, c.fields);
    expectRefused(reply, c.what);
    EXPECT_TRUE(reply["data"].is_null()) << c.what;
  }
}

// Text that is no UTF-8 or holds control characters is refused with the envelope and stores
// nothing; tab and line breaks are text only where a text may have lines (a feedback).
TEST_F(DemoApi, BadTextIsRefusedAndNothingIsStored) {
  // Row 1001 is taken to be the pupil: the nickname is set to a known value so that any later
  // change to it is detected.
  const std::string pupil = loggedInToken(kPupil), teacher = loggedInToken(kTeacher);
  dbExec("UPDATE users SET nick_name = '小明' WHERE id = 1001");
  const char* const badText = "内容含有无法识别的字符或控制字符，请修改后重试";
  struct Case {
    const char* what;
    const char* path;
    // Pointers to the two token strings above, which outlive the array.
    const std::string* token;
    std::string field, text;
    // A null refusal marks a case the server must accept; otherwise it is the exact message
    // expected.
    const char* refusal;  // none: taken
  };
  // Built with a length of one so the string holds the NUL byte; a "\0" literal would become an
  // empty string.
  const std::string nul(1, '\0');
  const Case cases[] = {
      {"class name of a lone NUL", "/api/Teacher/CreateClass", &teacher, "Name", nul, badText},
      {"class name with a tab", "/api/Teacher/CreateClass", &teacher, "Name", "三年级\t二班", "班级名称不能包含换行或制表符"},
      {"class name on two lines", "/api/Teacher/CreateClass", &teacher, "Name", "三年级\n二班", "班级名称不能包含换行或制表符"},
      {"nickname of bytes that are no UTF-8", "/api/User/Update", &pupil, "NickName", "xiao\xFF\xFE\xC3", badText},
      {"nickname with a lone surrogate", "/api/User/Update", &pupil, "NickName", "xiao\xED\xA0\x80", badText},
      {"nickname of an overlong slash", "/api/User/Update", &pupil, "NickName", "xiao\xC0\xAF", badText},
      {"nickname cut in a character", "/api/User/Update", &pupil, "NickName", "小\xE6\x98", badText},
      {"nickname with DEL", "/api/User/Update", &pupil, "NickName", "xiao\x7Fming", badText},
      {"nickname with a C1 control", "/api/User/Update", &pupil, "NickName", "xiao\xC2\x85ming", badText},
      {"nickname on two lines", "/api/User/Update", &pupil, "NickName", "小\r\n明", "昵称不能包含换行或制表符"},
      {"feedback with a control character", "/api/Feedback/SubmitFeedback", &pupil, "Content", "按钮\x01太小", badText},
      {"feedback with an escape", "/api/Feedback/SubmitFeedback", &pupil, "Content", "按钮\x1B[31m", badText},
      {"feedback of lines and a tab", "/api/Feedback/SubmitFeedback", &pupil, "Content", "按钮太小\r\n\t字也小\n", nullptr},
      {"nickname with a four-byte character", "/api/User/Update", &pupil, "NickName", "小明\xF0\x9F\x98\x80", nullptr},
      // Marks that reorder or hide what other users see, in one-line names.
      {"class name with a right-to-left override", "/api/Teacher/CreateClass", &teacher, "Name", "三年\xE2\x80\xAE级二班", badText},
      {"class name with a left-to-right embedding", "/api/Teacher/CreateClass", &teacher, "Name", "\xE2\x80\xAA三年级", badText},
      {"class name with an Arabic letter mark", "/api/Teacher/CreateClass", &teacher, "Name", "三年级\xD8\x9C", badText},
      {"nickname with a directional isolate", "/api/User/Update", &pupil, "NickName", "小\xE2\x81\xA6明\xE2\x81\xA9", badText},
      {"nickname with a right-to-left mark", "/api/User/Update", &pupil, "NickName", "小明\xE2\x80\x8F", badText},
      {"nickname with a byte order mark", "/api/User/Update", &pupil, "NickName", "\xEF\xBB\xBF小明", badText},
      {"feedback of blanks only", "/api/Feedback/SubmitFeedback", &pupil, "Content", " \r\n\t\xE3\x80\x80 ", "请输入反馈内容"},
  };
  // Packs three counts into one number: classes times 1000000, feedback times 1000, plus 1 if the
  // pupil's nickname differs. For example, 2 classes, 3 feedback rows and a changed nickname give
  // 2003001. This holds while each of the lower counts stays below 1000.
  const std::string stored =
      "SELECT (SELECT COUNT(*) FROM classes) * 1000000 + (SELECT COUNT(*) FROM feedback) * 1000"
      " + (SELECT COUNT(*) FROM users WHERE nick_name <> '小明' AND id = 1001)";
  for (const auto& c : cases) {
    // Read before every case, because the accepted cases change the count.
    const long long before = dbNumber(stored);
    httplib::MultipartFormDataItems form = {{c.field, c.text, "", ""}};
    if (std::string(c.path) == "/api/Feedback/SubmitFeedback") {
      // Feedback is only submitted with an option field set.
      form.push_back({"UIOptimize", "1", "", ""});
    }
    const Value reply = envelope(client->Post(c.path, {{"access_token", *c.token}}, form));
    if (!c.refusal) {
      EXPECT_EQ(reply["success"], true) << c.what << ": " << reply.dump();
      continue;
    }
    expectRefused(reply, c.what);
    EXPECT_EQ(reply["message"], c.refusal) << c.what;
    // An unchanged count shows the refused request created no class, no feedback and no nickname
    // change.
    EXPECT_EQ(dbNumber(stored), before) << c.what;
  }
  // The same bytes in a query are refused alike.
  expectRefused(userGet("/api/Student/ClassSearch", pupil, {{"ClassKey", "30\xFF"}}), "a search key");
  Value again = login(kPupil, freshToken());
  EXPECT_EQ(again["success"], true) << again.dump();
  // The accepted four-byte nickname must still be stored: none of the refused nickname cases that
  // follow it overwrote it.
  EXPECT_EQ(again["data"]["NickName"], "小明\xF0\x9F\x98\x80");
}

// A foot-print is written for the token's user, needs its task id, and is refused for a token not
// bound to a user.
TEST_F(DemoApi, FootPrintIsRecordedForTheTokensUser) {
  const std::string token = loggedInToken(kPupil);
  Value reply = userGet("/api/TeachingTask/TeachingTaskItemFootPrint", token,
                        {{"TeachingTaskId", "1111"}, {"TeachingTaskItemId", "11111"},
                         {"ClassTextBookIdOrMyTextBookId", "1"}});
  EXPECT_EQ(reply["success"], true) << reply.dump();
  expectRefused(userGet("/api/TeachingTask/TeachingTaskItemFootPrint", token,
                        {{"TeachingTaskItemId", "11111"}}),
                "a task's item without its task");
  expectRefused(userGet("/api/TeachingTask/TeachingTaskItemFootPrint", freshToken(),
                        {{"TeachingTaskId", "1111"}}),
                "unbound token");

  sqlite3* db = nullptr;
  // Opened read-only, since the test only checks what the server wrote.
  ASSERT_EQ(sqlite3_open_v2(server->dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT u.user_name, f.teaching_task_id, f.teaching_task_item_id,"
                               " f.class_textbook_or_my_textbook FROM footprints f"
                               " JOIN users u ON u.id = f.user_id"
                               // the class sample's own foot-prints
                               " WHERE u.user_name NOT IN ('xiaogang', 'xiaoli')",
                               -1, &st, nullptr),
            SQLITE_OK);
  std::vector<std::string> rows;
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::string row;
    // Each of the four columns ends with "|", so one row reads "xiaoming|1111|11111|1|".
    for (int i = 0; i < 4; ++i) row += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i))) + "|";
    rows.push_back(row);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  // Exactly one row: the refused calls stored nothing, and the user comes from the token.
  EXPECT_EQ(rows, (std::vector<std::string>{"xiaoming|1111|11111|1|"}));
}

}  // namespace
