/*
 * Exercises the two halves of single-instance behaviour on temporary folders. A lock decides which
 * holder is primary, and a listener receives the arguments and working folder of later launches.
 * The lock tests cover handover and failure, while the forwarding tests run listener and sender in
 * one process and bound the waiting on both sides.
 */
#include "src/platform/desktop/single_instance.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "tests/support/files.hpp"

namespace ve {
namespace {

namespace fs = std::filesystem;

TEST(SingleInstance, OnlyTheFirstLockHolderIsPrimaryUntilItGoes) {
  testing::TempFolder dir;
  // Held by pointer so that the lock can be released in the middle of the test.
  auto first = std::make_unique<platform::InstanceLock>(dir.path() / "run");
  platform::InstanceLock second(dir.path() / "run");
  EXPECT_EQ(first->is_primary(), true);
  EXPECT_EQ(second.is_primary(), false);
  EXPECT_EQ(first->is_primary(), true) << "asked again, the answer stays";
  // The lock also creates its folder, open to the owner alone. Masking with `all` leaves just the
  // nine read, write and execute bits to compare.
  EXPECT_EQ(fs::status(dir.path() / "run").permissions() & fs::perms::all, fs::perms::owner_all);

  first.reset();
  platform::InstanceLock third(dir.path() / "run");
  EXPECT_EQ(third.is_primary(), true) << "the lock goes with its holder";
}

TEST(SingleInstance, ALockThatCannotBeMadeIsAnError) {
  testing::TempFolder dir;
  testing::write_text(dir.path() / "file", "x");
  // The parent is a regular file, so no folder can be made below it, whatever rights the user has.
  platform::InstanceLock lock(dir.path() / "file" / "run");
  EXPECT_FALSE(lock.is_primary());
}

TEST(SingleInstance, ASecondLaunchReachesTheRunningInstanceWithItsArgumentsAndFolder) {
  testing::TempFolder dir;
  // The mutex, condition and list are declared before the listener, so they outlive it and its
  // callback can use them until it is gone.
  std::mutex m;
  std::condition_variable cv;
  std::vector<platform::SecondLaunch> seen;
  // A stale socket from a crashed run must not stop the new listener.
  testing::write_text(dir.path() / "instance.sock", "stale");
  auto listener = platform::SecondLaunchListener::start(dir.path(), [&](platform::SecondLaunch l) {
    std::lock_guard g(m);
    seen.push_back(std::move(l));
    cv.notify_all();
  });
  ASSERT_TRUE(listener) << listener.error();

  // Backslashes, a blank, an empty argument and non-ASCII text would each show up a careless way
  // of joining or splitting the arguments.
  ASSERT_TRUE(platform::forward_to_running_instance(dir.path(), {{"C:\\orders\\a b.csv", "", "ünïcode"}, "/home/x"}));
  ASSERT_TRUE(platform::forward_to_running_instance(dir.path(), {{}, "/"}));
  // The lock stays held through the checks below, so the callback cannot alter `seen` while it is
  // read.
  std::unique_lock g(m);
  ASSERT_TRUE(cv.wait_for(g, std::chrono::seconds(5), [&] { return seen.size() == 2; }));
  EXPECT_EQ(seen[0].working_folder, "/home/x");
  EXPECT_EQ(seen[0].args, (std::vector<std::string>{"C:\\orders\\a b.csv", "", "ünïcode"}));
  EXPECT_EQ(seen[1].working_folder, "/");
  EXPECT_TRUE(seen[1].args.empty());
}

TEST(SingleInstance, ForwardingWithNobodyListeningFailsWithinItsBound) {
  testing::TempFolder dir;
  auto started = std::chrono::steady_clock::now();
  auto sent = platform::forward_to_running_instance(dir.path(), {{}, "/"});
  ASSERT_FALSE(sent);
  EXPECT_NE(sent.error().find("cannot reach the running instance"), std::string::npos) << sent.error();
  // The error has to come in under 4 seconds, so that a second launch does not hang.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
}

}  // namespace
}  // namespace ve
