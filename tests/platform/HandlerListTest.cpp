/*
 * Exercises callback registration and the guards that stop callbacks from reaching dead objects.
 * HandlerList::add() returns a Subscription that owns the registration: resetting, overwriting or
 * destroying it removes the handler, and moving it hands the registration on. Lifetime does a
 * similar job for free-standing work, whose guarded functions and tokens go dead with their owner.
 */
#include "platform/runtime/HandlerList.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/Lifetime.h"

namespace tarnwick {
namespace {

TEST(HandlerListTest, HandlersRunInRegistrationOrderUntilUnsubscribed) {
  HandlerList<int> list;
  std::vector<std::pair<char, int>> log;
  Subscription a = list.add([&](int n) { log.emplace_back('a', n); });
  Subscription b = list.add([&](int n) { log.emplace_back('b', n); });
  list.notify(1);
  b.reset();
  list.notify(2);
  EXPECT_EQ(log, (std::vector<std::pair<char, int>>{{'a', 1}, {'b', 1}, {'a', 2}}));
  EXPECT_FALSE(b.isActive());
}

// A handler may change the list while it is being notified: one added meanwhile waits for the
// next notification, one removed meanwhile is not called any more.
TEST(HandlerListTest, HandlersMayAddAndRemoveDuringNotify) {
  HandlerList<> list;
  std::vector<std::string> log;
  std::optional<Subscription> added;
  // Declared before the first handler because that handler captures it by reference; it is filled
  // in afterwards.
  Subscription second;
  Subscription first = list.add([&] {
    log.push_back("first");
    second.reset();
    // Without this check the second notification would assign a new subscription and so register
    // the handler again. The first round logs "first"; the second logs "first" and "added".
    if (!added) added = list.add([&] { log.push_back("added"); });
  });
  second = list.add([&] { log.push_back("second"); });
  list.notify();
  list.notify();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "first", "added"}));
}

TEST(HandlerListTest, AHandlerMayUnsubscribeItself) {
  HandlerList<> list;
  int ran = 0;
  // Must exist before the lambda that captures it. The reset happens while the handler is still
  // running, so the list has to cope with losing the entry it is calling.
  Subscription self;
  self = list.add([&] {
    ++ran;
    self.reset();
  });
  list.notify();
  list.notify();
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(list.empty());
}

TEST(HandlerListTest, SubscriptionsMayOutliveTheList) {
  Subscription subscription;
  {
    HandlerList<> list;
    subscription = list.add([] {});
  }
  subscription.reset();  // must reach nothing
  EXPECT_FALSE(subscription.isActive());
}

TEST(HandlerListTest, MovedSubscriptionUnregistersOnce) {
  HandlerList<> list;
  int ran = 0;
  Subscription moved;
  {
    Subscription original = list.add([&] { ++ran; });
    // When original goes out of scope it no longer owns the registration, so the handler must
    // survive the end of this block.
    moved = std::move(original);
  }
  list.notify();
  EXPECT_EQ(ran, 1);
  // Assigning an empty subscription drops the registration held so far.
  moved = Subscription();
  list.notify();
  EXPECT_EQ(ran, 1);
}

TEST(LifetimeTest, GuardedWorkDoesNothingOnceTheOwnerIsGone) {
  int ran = 0;
  std::function<void(int)> work;
  LifetimeToken token;
  {
    Lifetime lifetime;
    work = lifetime.guard([&](int n) { ran += n; });
    token = lifetime.token();
    work(1);
    EXPECT_TRUE(token.isAlive());
  }
  // The guard skips the call, so ran stays 1 instead of becoming 11.
  work(10);
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(token.isAlive());
  EXPECT_FALSE(LifetimeToken().isAlive());
}

TEST(LifetimeTest, InvalidateExpiresEarlierTokensOnly) {
  Lifetime lifetime;
  const LifetimeToken before = lifetime.token();
  // The owner lives on, yet work tied to earlier tokens is dropped; tokens taken from here on are
  // alive.
  lifetime.invalidate();
  EXPECT_FALSE(before.isAlive());
  EXPECT_TRUE(lifetime.token().isAlive());
}

}  // namespace
}  // namespace tarnwick
