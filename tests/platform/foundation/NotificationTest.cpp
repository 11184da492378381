/*
 * Tests for the notification center. Observers registered with an owner object are called in
 * registration order, optionally only for one sender, and are never called once the owner is
 * destroyed or the registration is removed, even when the removal happens during a post. A
 * registration made through addObserverForName lasts until its token is released.
 */
#include <memory>
#include <vector>

#include "foundation/NSNotificationCenter.h"
#include "support/TestEnv.h"

namespace {

class NotificationTest : public KpTest {};

TEST_F(NotificationTest, DeliveredInRegistrationOrderFilteredByObject) {
  auto& nc = NSNotificationCenter::defaultCenter();
  std::vector<std::string> seen;
  auto a = std::make_shared<int>(1);
  auto b = std::make_shared<int>(2);
  int sender = 0, other = 0;
  nc.addObserver(a, "EnergyChanged", [&](const NSNotification&) { seen.push_back("a"); });
  nc.addObserver(b, "EnergyChanged", [&](const NSNotification&) { seen.push_back("b"); });
  nc.addObserver(b, "finished", [&](const NSNotification& n) { seen.push_back("finished " + describe(n.userInfo)); },
                 &sender);
  nc.postNotificationName("EnergyChanged");
  // The sender &other does not match the &sender filter, so only the next post reaches b's
  // handler, which shows the userInfo value 5.
  nc.postNotificationName("finished", &other);
  nc.postNotificationName("finished", &sender, Value(5));
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "finished 5"}));
}

TEST_F(NotificationTest, DestroyedOrRemovedObserversAreNeverCalled) {
  auto& nc = NSNotificationCenter::defaultCenter();
  int calls = 0;
  auto gone = std::make_shared<int>(1);
  auto stays = std::make_shared<int>(2);
  nc.addObserver(gone, "load", [&](const NSNotification&) { ++calls; });
  nc.addObserver(stays, "load", [&](const NSNotification&) { ++calls; });
  nc.addObserver(stays, "netWork", [&](const NSNotification&) { calls += 100; });
  // gone is released before the post, so only stays' handler runs and calls is 1.
  gone.reset();
  nc.postNotificationName("load");
  EXPECT_EQ(calls, 1);
  // Removing by name ends only the "load" registration: "netWork" still adds 100, giving 101;
  // removing without a name then ends the rest.
  nc.removeObserver(stays.get(), "load");
  nc.postNotificationName("load");
  nc.postNotificationName("netWork");
  EXPECT_EQ(calls, 101);
  nc.removeObserver(stays.get());
  nc.postNotificationName("netWork");
  EXPECT_EQ(calls, 101);
}

TEST_F(NotificationTest, AnObserverRemovedDuringAPostIsSkipped) {
  auto& nc = NSNotificationCenter::defaultCenter();
  auto first = std::make_shared<int>(1);
  auto second = std::make_shared<int>(2);
  int secondCalls = 0;
  // first's handler removes second in the middle of the post, and second, registered later, is
  // skipped in that same post.
  nc.addObserver(first, "x", [&](const NSNotification&) { nc.removeObserver(second.get()); });
  nc.addObserver(second, "x", [&](const NSNotification&) { ++secondCalls; });
  nc.postNotificationName("x");
  EXPECT_EQ(secondCalls, 0);
}

TEST_F(NotificationTest, TokenRegistrationEndsWithTheToken) {
  auto& nc = NSNotificationCenter::defaultCenter();
  int calls = 0;
  auto token = nc.addObserverForName("audiostop", nullptr, [&](const NSNotification&) { ++calls; });
  nc.postNotificationName("audiostop");
  // Releasing the token ends the registration, so the second post is not counted.
  token.reset();
  nc.postNotificationName("audiostop");
  EXPECT_EQ(calls, 1);
}

}  // namespace
