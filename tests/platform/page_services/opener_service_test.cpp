/*
 * Tests the page service that opens urls, first with a recording launcher and then with the
 * desktop's real handler. The fixture builds the service around a callback that stores each url
 * and the id of the thread it ran on in a shared Launches record; call() sends one command, blocks
 * until it is answered, and the test then looks at the record. The callback runs on a thread other
 * than the test's, so the record carries a mutex. The last test goes around the service and calls
 * platform::launch_default_handler in a process of its own.
 */
#include "src/platform/page_services/opener_service.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <thread>

#include "config/access_list.hpp"
#include "tests/platform/page_services/page_call_support.hpp"
#include "tests/support/fake_desktop.hpp"
#include "tests/support/files.hpp"
#include "tests/support/startup_wait.hpp"

namespace ve {
namespace {

using nlohmann::json;
using testing::Answer;

std::string show(const Answer& a) { return (a.resolved ? "resolved " : "rejected ") + a.value.dump(); }

class OpenerService : public ::testing::Test {
 protected:
  // The fixture and the launcher callback each hold a shared pointer to this record, so it stays
  // alive for a launch that is still running when the fixture goes away. A test that wants a
  // failing launch sets failure before it makes the call.
  struct Launches {
    std::mutex m;
    std::vector<std::string> urls;
    std::vector<std::thread::id> threads;
    std::optional<std::string> failure;
  };

  // Waits up to 30 seconds, the default of call_service. A missing answer comes back as a
  // rejection with its own text, so a test that expects a refusal has to compare the text as well
  // as the flag.
  Answer call(const std::string& command, const json& args) {
    return testing::call_service(*service, *fake.app, command, args);
  }
  // Copies the list under the lock, so the caller can compare it without holding the mutex.
  std::vector<std::string> launched() {
    std::lock_guard g(launches->m);
    return launches->urls;
  }

  testing::FakeApp fake;
  // Must be declared before service: members are initialized in declaration order, and the
  // service's initializer copies this pointer into the callback.
  std::shared_ptr<Launches> launches = std::make_shared<Launches>();
  // If check_permission grants nothing for these arguments, value() throws while the fixture is
  // being built, and each test using it fails before its body runs.
  std::unique_ptr<platform::PageService> service = platform::make_opener_service(
      config::check_permission(config::page_access_list(), "plugin:opener|open_url", "main", true).value(),
      [l = launches](const std::string& url) -> std::expected<void, std::string> {
        std::lock_guard g(l->m);
        // The url is recorded before failure is looked at, so a launch that fails still counts as
        // one that was attempted.
        l->urls.push_back(url);
        l->threads.push_back(std::this_thread::get_id());
        if (l->failure) return std::unexpected(*l->failure);
        return {};
      });
};

// The test's own thread makes the calls and so plays the part of the UI thread in the last check.
TEST_F(OpenerService, HandsUrlsOfTheFourSchemesToTheDesktopOffTheUiThread) {
  const std::vector<std::string> urls = {"mailto:help@example.com", "tel:+15551234567", "http://example.com/a",
                                         "https://example.com/b?c=d"};
  for (const auto& url : urls) {
    Answer answer = call("open_url", {{"url", url}});
    EXPECT_TRUE(answer.resolved) << url << ": " << show(answer);
    EXPECT_EQ(answer.value, nullptr) << url;
  }
  // Each call is answered before the next one is made, so the launches must appear in the order of
  // the list.
  EXPECT_EQ(launched(), urls);
  for (auto id : launches->threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(OpenerService, RefusesEverythingElseAndOpensNothing) {
  // The entry with a leading blank shows that a url is not trimmed into an allowed one, and
  // example.com shows that no scheme is supplied for it.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/", "data:text/html,x",
                          "smb://host/share", " https://example.com", "example.com", ""}) {
    Answer answer = call("open_url", {{"url", url}});
    EXPECT_FALSE(answer.resolved) << url;
    // The url is echoed exactly as given, so the entry with a leading blank yields two blanks
    // after "url".
    EXPECT_EQ(answer.value, std::string("Not allowed to open url ") + url);
  }
  struct Case {
    const char* command;
    json args;
    const char* text;
  };
  // The first case carries an allowed url, so it is the "with" member alone that causes the
  // refusal.
  const Case calls[] = {
      {"open_url",
       {{"url", "https://example.com"}, {"with", "/bin/sh"}},
       "opening with a chosen program is not supported"},
      {"open_url",
       {{"url", 7}},
       "invalid args `url` for command `open_url`: invalid type: integer `7`, expected a string"},
      {"open_url", json::object(),
       "invalid args `url` for command `open_url`: command open_url missing required key url"},
      {"reveal_item_in_dir", {{"path", "/home"}}, "not supported"},
      {"open_path", {{"path", "/etc/passwd"}}, "open_path is not a command of the URL opener"},
  };
  for (const auto& c : calls) {
    Answer answer = call(c.command, c.args);
    EXPECT_FALSE(answer.resolved) << c.command << " " << c.args.dump();
    EXPECT_EQ(answer.value, c.text) << c.command << " " << c.args.dump();
  }
  // The record is not cleared between the two loops, so this covers the refused urls as well as
  // the faulty calls.
  EXPECT_TRUE(launched().empty());
}

TEST_F(OpenerService, ReportsALaunchThatFailed) {
  // The tel scheme is allowed, so the call gets as far as the launcher, whose error text must
  // reach the page unchanged.
  launches->failure = "could not open tel:1: Operation not supported";
  Answer answer = call("open_url", {{"url", "tel:1"}});
  EXPECT_FALSE(answer.resolved);
  EXPECT_EQ(answer.value, "could not open tel:1: Operation not supported");
}

// The real hand-off, in a fresh process (XDG folders are read once per process):
// a desktop with one handler for https, whose program writes down what it got.
TEST(OpenerLaunch, TheDesktopsDefaultHandlerReceivesTheUrl) {
  // In the threadsafe style GoogleTest runs the test binary again for the death test instead of
  // only forking, so the child inherits nothing the parent has already read from its environment.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Runs in the child process, and its result becomes the exit status: 0 when the handler got the
  // exact url, 2 when the launch was refused, 3 when the text differs.
  auto hand_off = [] {
    testing::TempFolder home;
    auto apps = home.path() / "data" / "applications";
    std::filesystem::create_directories(apps);
    std::filesystem::create_directories(home.path() / "config");
    auto handler = home.path() / "handler.sh";
    auto opened = home.path() / "opened";
    // The script writes to a .part file and renames it when done. The wait below only checks that
    // the final name exists, and could otherwise read a half-written url.
    testing::write_text(handler, "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened.string() + ".part' && mv '" +
                                     opened.string() + ".part' '" + opened.string() + "'\n");
    std::filesystem::permissions(handler, std::filesystem::perms::owner_all);
    testing::write_text(apps / "ve-test-handler.desktop",
                        "[Desktop Entry]\nType=Application\nName=test handler\nExec=" + handler.string() +
                            " %u\nMimeType=x-scheme-handler/https;\nNoDisplay=true\n");
    testing::write_text(home.path() / "config" / "mimeapps.list",
                        "[Default Applications]\nx-scheme-handler/https=ve-test-handler.desktop\n");
    setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    // The system-wide folders are pointed at a path that is never created, so a browser installed
    // on the machine cannot be chosen instead of the test handler.
    setenv("XDG_DATA_DIRS", (home.path() / "none").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (home.path() / "none").c_str(), 1);

    // The & and the %20 would show it if the url were split by a shell or decoded on its way to
    // the handler.
    const std::string url = "https://example.com/track?id=1&x=a%20b";
    auto launched = platform::launch_default_handler(url);
    if (!launched) {
      std::fprintf(stderr, "%s\n", launched.error().c_str());
      return 2;
    }
    // The handler is a program of its own, started by the desktop's opener.
    testing::wait_until([&] { return std::filesystem::exists(opened); });
    return testing::read_text(opened) == url ? 0 : 3;
  };
  // std::_Exit leaves without running exit handlers or static destructors in the child. The
  // temporary folder is already gone by then, since it is a local of hand_off.
  EXPECT_EXIT(std::_Exit(hand_off()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ve
