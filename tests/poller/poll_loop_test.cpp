// One poll loop at a time, and the pass lock a loop shares with the commands of
// its system.
#include "src/poller/poll_loop.hpp"

#include <gtest/gtest.h>

#include <future>

#include "tests/support/fake_desktop.hpp"

namespace ve::poller {
namespace {

using namespace std::chrono_literals;

// A loop whose first pass stays open until the test lets it go.
class HeldPass {
 public:
  PollLoop loop() {
    return [this](platform::AppHandle, const LoopControl& control) {
      {
        auto pass = control.lock_pass();
        // Signalled with the pass lock already held, so whoever returns from wait_entered() knows
        // the lock is taken. A promise can be set just once, so a HeldPass serves a single run.
        entered_.set_value();
        release_.get_future().wait();
        // Cleared before the lock is released at the end of the block, so whoever gets the lock
        // next reads false.
        in_pass_ = false;
      }
      while (control.pause(1ms)) {
      }
    };
  }
  void wait_entered() { ASSERT_EQ(entered_future_.wait_for(10s), std::future_status::ready); }
  void release() { release_.set_value(); }
  bool in_pass() const { return in_pass_; }

 private:
  std::promise<void> entered_;
  // Must stay below entered_, because members are initialised in declaration order.
  std::future<void> entered_future_ = entered_.get_future();
  std::promise<void> release_;
  std::atomic<bool> in_pass_ = true;
};

struct Bench {
  Bench() : f({testing::FakeApp::managed(state)}, 4) {}
  // Ends a loop still pausing before the members are destroyed.
  ~Bench() { state->stop(); }
  // Declared before f, whose initialiser already uses it.
  std::shared_ptr<PollerState> state = std::make_shared<PollerState>();
  testing::FakeApp f;
};

TEST(PollLoop, ACommandsPassWaitsForTheLoopsPassOfTheSameSystem) {
  Bench b;
  HeldPass held;
  b.f.tasks.spawn("PrimeRX poll loop", [&, app = b.f.app] { b.state->run(app, "PrimeRX", held.loop()); });
  // Without this the command could take the lock first and the timeout below would not occur.
  held.wait_entered();

  auto command = std::async(std::launch::async, [&] {
    auto pass = lock_pass(*b.f.app, "PrimeRX");
    return held.in_pass();
  });
  // Still waiting after 100 ms means the command is blocked on the lock.
  EXPECT_EQ(command.wait_for(100ms), std::future_status::timeout);
  // Another system's pass is not held up.
  { auto other = lock_pass(*b.f.app, "ComputerRX"); }
  held.release();
  ASSERT_EQ(command.wait_for(10s), std::future_status::ready);
  EXPECT_FALSE(command.get());
}

TEST(PollLoop, StoppingWaitsForThePassInProgress) {
  Bench b;
  HeldPass held;
  b.f.tasks.spawn("PioneerApi poll loop", [&, app = b.f.app] { b.state->run(app, "PioneerApi", held.loop()); });
  held.wait_entered();
  auto stopping = std::async(std::launch::async, [&] { b.state->stop(); });
  EXPECT_EQ(stopping.wait_for(100ms), std::future_status::timeout);
  held.release();
  ASSERT_EQ(stopping.wait_for(10s), std::future_status::ready);
  // stop() returned only after the pass had ended. Bench calls it again on destruction, so a
  // second call has to be harmless.
  EXPECT_FALSE(held.in_pass());
}

TEST(PollLoop, ALoopThatEndedByItselfDoesNotHoldUpTheNext) {
  Bench b;
  int runs = 0;
  const PollLoop gives_up = [&](platform::AppHandle, const LoopControl&) { ++runs; };
  // Called on the test's own thread: if the second run waited for the finished first one, the test
  // would hang here.
  b.state->run(b.f.app, "PrimeRX", gives_up);
  b.state->run(b.f.app, "PrimeRX", gives_up);
  b.state->stop();
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace ve::poller
