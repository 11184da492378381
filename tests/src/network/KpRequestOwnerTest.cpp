// Who a reply belongs to: a ticket's block runs only while its owner lives, no newer request of
// its purpose was started and the user session is the one it was started in; a purpose is on its
// way until its newest request came back in any way, a silent failure included.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/NetworkFixture.h"
#include "foundation/NSRunLoop.h"
#include "foundation/Value.h"
#include "network/KpNetwork.h"
#include "network/KpRequestOwner.h"

namespace {
using Reply = std::function<void(const Value&)>;

TEST(KpRequestOwnerTest, AReplyLandsOnlyForItsLiveOwnerNewestRequestAndSession) {
  struct Case {
    const char* what;
    std::function<void(std::unique_ptr<KpRequestOwner>&)> between;  // between the start and the reply
    bool lands;
  };
  const Case cases[] = {
      {"nothing happened", [](auto&) {}, true},
      {"another purpose started", [](auto& owner) { owner->start("save"); }, true},
      {"the owner ended", [](auto& owner) { owner.reset(); }, false},
      {"the owner dropped the purpose", [](auto& owner) { owner->drop("list"); }, false},
      {"the owner dropped all", [](auto& owner) { owner->dropAll(); }, false},
      {"a newer request of the purpose", [](auto& owner) { owner->start("list"); }, false},
      {"a log-in or log-out", [](auto&) { KpRequestOwner::beginSession(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto owner = std::make_unique<KpRequestOwner>();
    int landed = 0;
    Reply reply = owner->start("list").guard([&](const Value&) { ++landed; });
    c.between(owner);
    reply(Value::object());
    EXPECT_EQ(landed, c.lands ? 1 : 0);
  }
}

TEST(KpRequestOwnerTest, APurposeIsOnItsWayUntilItsNewestRequestComesBack) {
  KpRequestOwner owner;
  EXPECT_FALSE(owner.onItsWay("save"));
  Reply first = owner.start("save").guard([](const Value&) {});
  EXPECT_TRUE(owner.onItsWay("save"));
  EXPECT_FALSE(owner.onItsWay("list"));
  Reply second = owner.start("save").guard([](const Value&) {});
  first(Value::object());  // the older one back: the newer is still out
  EXPECT_TRUE(owner.onItsWay("save"));
  EXPECT_TRUE(owner.anyOnItsWay());
  // The block may start its purpose again: the request counts as back before it runs.
  bool startedAgain = false;
  Reply third = owner.start("save").guard([&](const Value&) {
    startedAgain = !owner.onItsWay("save");
  });
  third(Value::object());
  EXPECT_TRUE(startedAgain);
  EXPECT_FALSE(owner.onItsWay("save"));
  // A new session: what the old user had on its way no longer holds a control back.
  Reply fourth = owner.start("save").guard([](const Value&) {});
  KpRequestOwner::beginSession();
  EXPECT_FALSE(owner.onItsWay("save"));
}

TEST(KpRequestOwnerTest, ABlockReleasedWithoutRunningEndsItsRequest) {
  KpRequestOwner owner;
  {
    Reply reply = owner.start("list").guard([](const Value&) {});
    EXPECT_TRUE(owner.onItsWay("list"));
  }
  EXPECT_FALSE(owner.onItsWay("list"));
}

class KpRequestOwnerNetworkTest : public NetworkFixture {};

// A GET without a failure block says nothing when it fails: its purpose must not stay on its way,
// or the screen that asks never loads again.
TEST_F(KpRequestOwnerNetworkTest, ARequestThatFailsSilentlyIsNoLongerOnItsWay) {
  pointAtClosedPort();
  KpRequestOwner owner;
  int landed = 0;
  KpNetwork::GETWithURL("/Anything", Value::object(), owner.start("list").guard([&](const Value&) { ++landed; }));
  EXPECT_TRUE(owner.onItsWay("list"));
  EXPECT_TRUE(runUntil([&] { return !owner.onItsWay("list"); }));
  EXPECT_EQ(landed, 0);
}
}  // namespace
