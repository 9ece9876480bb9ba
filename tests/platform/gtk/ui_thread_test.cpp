#include "src/platform/gtk/gtk.ui_thread.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace ve {
namespace {

// Turns the default main context on this thread until `done`, a thousand turns at most.
template <class Done>
void iterate_until(Done done) {
  for (int i = 0; i < 1000 && !done(); ++i) g_main_context_iteration(nullptr, FALSE);
}

TEST(UiThread, WorkFromAnotherThreadRunsOnTheLoopsThreadEvenBeforeTheLoopRuns) {
  const auto ui = std::this_thread::get_id();
  std::optional<std::thread::id> ran_on;
  // No loop runs here yet, as during the start before the main loop begins.
  std::thread([&] { platform::gtk::invoke_on_ui([&] { ran_on = std::this_thread::get_id(); }); }).join();
  EXPECT_FALSE(ran_on.has_value()) << "the work ran at once on the thread that handed it over";
  iterate_until([&] { return ran_on.has_value(); });
  EXPECT_EQ(ran_on, ui);
}

TEST(UiThread, WorkHandedOverFromTheLoopItselfRunsAtOnce) {
  bool outer = false;
  bool inner_at_once = false;
  platform::gtk::invoke_on_ui([&] {
    bool inner = false;
    platform::gtk::invoke_on_ui([&] { inner = true; });
    inner_at_once = inner;
    outer = true;
  });
  iterate_until([&] { return outer; });
  EXPECT_TRUE(outer);
  EXPECT_TRUE(inner_at_once);
}

}  // namespace
}  // namespace ve
