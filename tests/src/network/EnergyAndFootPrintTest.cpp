// Energy count and foot-print: reply rules against a loopback server, the real paths against the
// demo server.
#include <gtest/gtest.h>

#include <mutex>

#include "app/NetworkFixture.h"
#include "classify/KpUtil.h"
#include "foundation/NSNotificationCenter.h"
#include "foundation/NSUserDefaults.h"
#include "network/EnergyGet.h"
#include "network/KpNetwork.h"
#include "network/KpZFootPrintUrl.h"
#include "network/Kp_SeversRequset.h"
#include "support/DemoServer.h"

namespace {
// The loopback server's power-quantity route returns whatever body a test last stored in reply. An
// observer counts the "EnergyChanged" posts in changes.
class EnergyTest : public NetworkFixture {
 protected:
  void SetUp() override {
    NetworkFixture::SetUp();
    // The handler runs on the server's thread, and the mutex keeps it from reading reply while
    // energy() writes it.
    server.get("/api/User/GetPowerQuantity", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex);
      res.set_content(reply, "application/json");
    });
    server.get("/api/TeachingTask/TeachingTaskItemFootPrint",
               LoopbackServer::reply(200, "application/json", R"({"success":true})"));
    startServer();
    // Every post must carry a null object. token holds what addObserverForName returns for the
    // fixture's lifetime.
    token = NSNotificationCenter::defaultCenter().addObserverForName(
        "EnergyChanged", nullptr, [this](const NSNotification& n) {
          ++changes;
          EXPECT_EQ(n.object, nullptr);
        });
  }
  // Sends getEnergy with `reply` waiting at the server; `between` runs after sending and before
  // the reply is handled.
  void energy(const std::string& body, const std::function<void()>& between = [] {}) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      reply = body;
    }
    // Clears the log so the wait below can only match a line from this request.
    Log::shared().clear();
    EnergyGet::sharedInstance().getEnergy();
    between();
    // Completion is judged by a log line with this prefix rather than by a change post, since many
    // cases post nothing.
    runUntil([] { return logHasPrefix("intValu dic=============="); });
  }
  // Returns the stored user record, which is null when none is stored.
  static Value record() { return NSUserDefaults::standardUserDefaults().objectForKey("KpuserInfo"); }

  std::mutex mutex;
  std::string reply;
  std::shared_ptr<void> token;
  int changes = 0;
};

TEST_F(EnergyTest, ASuccessfulReplyUpdatesOnlyPowerCountAndPostsOnce) {
  NSUserDefaults::standardUserDefaults().setObject(Value{{"UserId", 1001}, {"NickName", "小明"}, {"PowerCount", 1}},
                                                   "KpuserInfo");
  energy(R"({"success":1,"data":7})");
  // Only PowerCount moves from 1 to 7; UserId and NickName are kept as they were.
  EXPECT_EQ(record(), (Value{{"UserId", 1001}, {"NickName", "小明"}, {"PowerCount", 7}}));
  EXPECT_EQ(changes, 1);
  // Flushed: a restart sees it.
  NSUserDefaults::standardUserDefaults().reload();
  EXPECT_EQ(record()["PowerCount"], 7);
}

TEST_F(EnergyTest, RepliesThatChangeNothing) {
  struct Case {
    const char* name;
    const char* body;
  };
  // A success value other than 1, missing, null or text data, and a body that is not JSON must
  // each leave the record as it was.
  const Case cases[] = {
      {"success 0", R"({"success":0,"data":7})"},
      {"success 2", R"({"success":2,"data":7})"},
      {"no data", R"({"success":1})"},
      {"null data", R"({"success":1,"data":null})"},
      {"text data", R"({"success":1,"data":"7"})"},
      {"not json", "<html>"},
  };
  const Value before{{"UserId", 1001}, {"PowerCount", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets the record on every pass, so one case cannot carry over into the next.
    NSUserDefaults::standardUserDefaults().setObject(before, "KpuserInfo");
    energy(c.body);
    EXPECT_EQ(record(), before);
  }
  // Checked once after the loop: at least one of the cases wrote this line.
  EXPECT_TRUE(logHas("intValue===================1"));  // the line of a failed envelope or request
  EXPECT_EQ(changes, 0);
}

TEST_F(EnergyTest, ALateReplyNeverReachesAnotherUserOrALoggedOutApp) {
  auto& defaults = NSUserDefaults::standardUserDefaults();
  // No record when the request leaves: none is made.
  energy(R"({"success":1,"data":7})");
  // With no record present, the reply must not create one.
  EXPECT_TRUE(record().is_null());
  // Logged out while the request is under way.
  defaults.setObject(Value{{"UserId", 1001}, {"PowerCount", 1}}, "KpuserInfo");
  // The record is removed after the request leaves but before its reply is handled, and the reply
  // must not bring it back.
  energy(R"({"success":1,"data":7})", [&] { defaults.removeObjectForKey("KpuserInfo"); });
  EXPECT_TRUE(record().is_null());
  // Another user logged in meanwhile.
  defaults.setObject(Value{{"UserId", 1001}, {"PowerCount", 1}}, "KpuserInfo");
  // User 2001 logs in meanwhile; his PowerCount of 0 must survive the reply meant for 1001. No
  // case in this test may post a change.
  energy(R"({"success":1,"data":7})",
         [&] { defaults.setObject(Value{{"UserId", 2001}, {"PowerCount", 0}}, "KpuserInfo"); });
  EXPECT_EQ(record()["PowerCount"], 0);
  EXPECT_EQ(changes, 0);
}

TEST_F(EnergyTest, FootPrintSendsTheThreeIdsOnceAndLogsTheReply) {
  KpZFootPrintUrl::getTeachingTaskId("11", "22", "33");
  runUntil([] { return logHasPrefix("/TeachingTask/TeachingTaskItemFootPrint   "); });
  EXPECT_TRUE(logHas(R"(/TeachingTask/TeachingTaskItemFootPrint   {"success":true})"));
  // Exactly one request reaches the server.
  ASSERT_EQ(server.count(), 1u);
  auto seen = server.last();
  EXPECT_EQ(seen.param("TeachingTaskId"), "11");
  EXPECT_EQ(seen.param("TeachingTaskItemId"), "22");
  EXPECT_EQ(seen.param("ClassTextBookIdOrMyTextBookId"), "33");
  // The presence of sn shows the common fields were merged into the footprint request.
  EXPECT_EQ(seen.params.count("sn"), 1u);  // with the common fields
}

// Uses the plain NetworkFixture and points the app at the demo server instead of the loopback one.
TEST_F(NetworkFixture, EnergyAndFootPrintAgainstTheDemoServer) {
  DemoServer demo;
  demo.pointAppAtIt();
  auto& defaults = NSUserDefaults::standardUserDefaults();
  // Fetches an access token; the wait below polls the "token" default until it is non-empty.
  Kp_SeversRequset::create()->requesetWithAccess_tokenAndsuccess(nullptr, nullptr);
  runUntil([&] { return !defaults.stringForKey("token").empty(); });
  bool done = false;
  // Logs in with the ciphered password and stores the reply's data as the user record.
  KpNetwork::POSTWithURL("/Account/Login",
                         Value{{"Mobile", "13800000001"}, {"UserName", "xiaoming"}, {"UserType", "Student-"},
                               {"Password", KpUtil::encryptPassWord("123456")}},
                         [&](const Value& reply) {
                           defaults.setObject(reply["data"], "KpuserInfo");
                           done = true;
                         });
  runUntil([&] { return done; });
  Value user = defaults.objectForKey("KpuserInfo");
  // Zeroing PowerCount means a positive value afterwards can only come from the energy reply.
  user["PowerCount"] = 0;
  defaults.setObject(user, "KpuserInfo");

  int changes = 0;
  auto observer = NSNotificationCenter::defaultCenter().addObserverForName(
      "EnergyChanged", nullptr, [&](const NSNotification&) { ++changes; });
  EnergyGet::sharedInstance().getEnergy();
  runUntil([&] { return changes == 1; });
  EXPECT_GT(intValue(defaults.objectForKey("KpuserInfo")["PowerCount"]), 0);

  Log::shared().clear();
  KpZFootPrintUrl::getTeachingTaskId("1111", "11111", "1");
  runUntil([] { return logHasPrefix("/TeachingTask/TeachingTaskItemFootPrint   "); });
  // The last log line is the footprint reply, which must report success.
  auto line = Log::shared().lines().back();
  EXPECT_NE(line.find(R"("success":true)"), std::string::npos) << line;
}
}  // namespace
