/*
 * Runs the tray and window-event handlers against a fake shell and checks what they asked of it:
 * the tray spec handed over, the calls recorded by the main window and the exit status requested.
 * Nothing is drawn, so the order of the recorded calls stands for what a user would see. Recorded
 * calls add up within one fake, which is why the table tests build a new one for each row.
 */
#include "src/tray/tray.hpp"

#include <gtest/gtest.h>

#include "src/lib/window_events.hpp"
#include "tests/support/fake_desktop.hpp"

namespace ve {
namespace {

using platform::TrayIconEvent;
using Strings = std::vector<std::string>;

TEST(Tray, TooltipIsProductAndSemanticVersion) {
  testing::FakeApp f;
  // The same literal is expected of the tray spec in the next test, so a new name or version has
  // to be changed in both.
  EXPECT_EQ(tray::tooltip_text(f.config), "Verudoraz Evoruduz v1.0.7");
}

TEST(Tray, MenuIsShowSeparatorQuitAndLeftClickNeverOpensIt) {
  testing::FakeApp f;
  ASSERT_TRUE(tray::create_tray(*f.app));
  const auto& spec = *f.desktop.tray;
  // Asserted, not just expected: the lines below index entries 0 to 2, which must exist.
  ASSERT_EQ(spec.menu.size(), 3u);
  EXPECT_EQ(spec.menu[0].id, "show");
  EXPECT_EQ(spec.menu[0].text, "Show");
  EXPECT_TRUE(spec.menu[1].separator);
  EXPECT_EQ(spec.menu[2].id, "quit");
  EXPECT_EQ(spec.menu[2].text, "Quit");
  EXPECT_FALSE(spec.menu_on_left_click);
  EXPECT_EQ(spec.icon, f.config.default_window_icon);
  EXPECT_EQ(spec.tooltip, "Verudoraz Evoruduz v1.0.7");
}

TEST(Tray, CreateFailsWithTheShellsError) {
  testing::FakeApp f;
  f.desktop.tray_error = "no tray";
  auto made = tray::create_tray(*f.app);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error(), "no tray");
}

TEST(Tray, MenuEvents) {
  struct Case {
    std::string id;
    Strings window_calls;
    std::optional<int> exit_status;
  };
  // Ids match exactly, case included: "Show" is the label of the entry "show" and does nothing as
  // an id. An exit status of 0 differs from none at all, so "quit" must really ask to exit.
  for (const auto& c : std::vector<Case>{
           {"show", {"unminimize", "show", "focus"}, std::nullopt},
           {"quit", {}, 0},
           {"Show", {}, std::nullopt},
           {"QUIT", {}, std::nullopt},
           {"", {}, std::nullopt},
       }) {
    testing::FakeApp f;
    tray::handle_tray_menu_event(*f.app, {c.id});
    EXPECT_EQ(f.desktop.main.calls, c.window_calls) << c.id;
    EXPECT_EQ(f.desktop.exit_status, c.exit_status) << c.id;
  }
}

TEST(Tray, OnlyALeftButtonReleaseShowsTheWindow) {
  using K = TrayIconEvent::Kind;
  using B = TrayIconEvent::Button;
  using S = TrayIconEvent::State;
  struct Case {
    TrayIconEvent event;
    bool shows;
  };
  // The rows after the first change the button, state or kind. A press and its release are
  // separate events, so acting on the release alone shows the window once per click.
  for (const auto& c : std::vector<Case>{
           {{K::Click, B::Left, S::Up}, true},
           {{K::Click, B::Left, S::Down}, false},
           {{K::Click, B::Right, S::Up}, false},
           {{K::Click, B::Right, S::Down}, false},
           {{K::Click, B::Middle, S::Up}, false},
           {{K::DoubleClick, B::Left, S::Up}, false},
           {{K::Enter, B::Left, S::Up}, false},
           {{K::Move, B::Left, S::Up}, false},
           {{K::Leave, B::Left, S::Up}, false},
       }) {
    testing::FakeApp f;
    tray::handle_tray_icon_event(*f.app, c.event);
    EXPECT_EQ(!f.desktop.main.calls.empty(), c.shows)
        << static_cast<int>(c.event.kind) << "/" << static_cast<int>(c.event.button) << "/"
        << static_cast<int>(c.event.state);
  }
}

TEST(Tray, ShowGoesThroughEveryStepEvenWhenRequestsFail) {
  testing::FakeApp f;
  // A failed unminimize must not keep show and focus from being tried.
  f.desktop.main.fail_every_request = true;
  tray::show_main_window(*f.app);
  EXPECT_EQ(f.desktop.main.calls, (Strings{"unminimize", "show", "focus"}));
}

TEST(Tray, ShowAndSecondLaunchWithoutAMainWindowDoNothing) {
  testing::FakeApp f;
  f.desktop.has_window = false;
  tray::show_main_window(*f.app);
  lib::handle_second_instance(*f.app, {{"--some", "/a/file.csv"}, "/tmp"});
  EXPECT_TRUE(f.desktop.main.calls.empty());
  EXPECT_FALSE(f.desktop.exit_status);
}

TEST(WindowEvents, CloseRequestIsCancelledAndHidesTheWindow) {
  testing::RecordingWindow window;
  bool prevented = false;
  // The handler cancels the close by calling the function the event carries; hiding the window
  // alone would not set the flag.
  platform::WindowEvent close{platform::WindowEvent::Kind::CloseRequested, [&] { prevented = true; }};
  lib::hide_window_on_close(window, close);
  EXPECT_TRUE(prevented);
  EXPECT_EQ(window.calls, Strings{"hide"});

  platform::WindowEvent other{platform::WindowEvent::Kind::Other, [&] { FAIL() << "only a close is cancelled"; }};
  // Drops the "hide" recorded above, which would otherwise fail the last check.
  window.calls.clear();
  lib::hide_window_on_close(window, other);
  EXPECT_TRUE(window.calls.empty());
}

TEST(WindowEvents, SecondLaunchBringsTheWindowForwardWhateverItsArguments) {
  testing::FakeApp f;
  lib::handle_second_instance(*f.app, {{"C:/orders/import.csv", "--flag"}, "/somewhere"});
  EXPECT_EQ(f.desktop.main.calls, (Strings{"unminimize", "show", "focus"}));
  EXPECT_FALSE(f.desktop.exit_status);
}

}  // namespace
}  // namespace ve
