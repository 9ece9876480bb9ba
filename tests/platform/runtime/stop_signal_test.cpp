// The stop signal's subscriptions, which let a waiter block on its own queue and
// still be woken by a stop.
#include "src/platform/runtime/stop_signal.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "src/platform/runtime/item_queue.hpp"

namespace ve::platform {
namespace {

TEST(StopSignal, ASubscriptionRunsOnceOnStopAtOnceIfStoppedAndNeverAfterItEnds) {
  auto [sender, receiver] = make_stop_signal();
  int kept = 0;
  int ended = 0;
  const StopSubscription keep = receiver.on_stop([&] { ++kept; });
  {
    const StopSubscription gone = receiver.on_stop([&] { ++ended; });
  }
  sender.send();
  sender.send();
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(ended, 0);

  int late = 0;
  const StopSubscription after = receiver.on_stop([&] { ++late; });
  EXPECT_EQ(late, 1) << "a signal already fired runs the callback at once";
}

TEST(StopSignal, AStopClosesAQueueThatAWaiterBlocksOnWithoutDeadline) {
  std::optional<StopSender> sender;
  ItemQueue<int> items;
  std::optional<int> got = 0;
  {
    auto [s, receiver] = make_stop_signal();
    sender.emplace(std::move(s));
    const StopSubscription wake = receiver.on_stop([&items] { items.close(); });
    std::thread waiter([&] { got = items.pop_until(std::nullopt); });
    sender.reset();  // dropping the sender is a stop too
    waiter.join();
  }
  EXPECT_FALSE(got);
  items.push(1);
  EXPECT_FALSE(items.pop_for(std::chrono::milliseconds(0))) << "a closed queue hands out nothing more";
}

}  // namespace
}  // namespace ve::platform
