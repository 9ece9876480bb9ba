// A fault inside each kind of background task ends that task alone: its edge logs
// it by name, the app's other tasks go on, and the next start runs it again. The
// fault is a page that throws when told anything, which each kind of task reaches
// after its work: the folder watchers after an import, the poll loops' ticks after
// their clean-up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "src/computer_rx/folder_watcher.hpp"
#include "src/computer_rx/poll_tick.hpp"
#include "src/lib/background.hpp"
#include "src/prime_rx/folder_watcher.hpp"
#include "src/prime_rx/import_csv.hpp"
#include "src/prime_rx/import_refusal.hpp"
#include "src/prime_rx/poll_tick.hpp"
#include "src/watcher/watcher_state.hpp"
#include "tests/db/local_database_support.hpp"
#include "tests/settings/settings_home.hpp"
#include "tests/support/fake_desktop.hpp"
#include "tests/support/files.hpp"
#include "tests/support/log_capture.hpp"

namespace ve {
namespace {

using namespace std::chrono_literals;

class BrokenPage : public testing::FakeDesktop {
 public:
  void emit(std::string_view event, std::string) override {
    throw std::runtime_error("no page took " + std::string(event));
  }
};

// The app's other work: a task that keeps counting until it is stopped.
class OtherTask {
 public:
  explicit OtherTask(platform::App& app) {
    auto [sender, receiver] = platform::make_stop_signal();
    stop_.emplace(std::move(sender));
    app.tasks().spawn("other task", [this, receiver = std::move(receiver)] {
      while (!receiver.wait_for(1ms)) ++rounds_;
      ended_ = true;
    });
  }
  ~OtherTask() {
    stop_.reset();
    while (!ended_) std::this_thread::sleep_for(1ms);
  }
  // Counts on within 10 s from now.
  bool goes_on() const {
    const int seen = rounds_;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (rounds_ <= seen + 2) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

 private:
  std::optional<platform::StopSender> stop_;
  std::atomic<int> rounds_ = 0;
  std::atomic<bool> ended_ = false;
};

TEST(BackgroundFaults, ATaskThatThrowsEndsAloneAndStartsAgain) {
  struct Case {
    std::string system;
    bool watcher;  // else the worker's poll loop
    std::string task, event;
  };
  const Case cases[] = {
      {"PrimeRX", true, "PrimeRX folder watcher", "prime-csv-processed"},
      {"ComputerRX", true, "ComputerRX folder watcher", "computer-tab-processed"},
      {"PrimeRX", false, "background poller", "delivered-orders-deleted-prime"},
      {"ComputerRX", false, "background poller", "delivered-orders-deleted-computer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.task + " of " + c.system);
    testing::SettingsHome home;
    testing::MigratedDatabase database(home.folder());
    testing::TempFolder files;
    auto stored = testing::front_end_settings(c.system);
    auto& pharmacy = stored["settings"]["pharmacy"]["settings"];
    pharmacy["primeImportPath"] = files.path().string();
    pharmacy["computerImportExportPath"] = files.path().string();
    pharmacy["computerSystemDataPath"] = files.path().string();
    home.write_json(stored);
    testing::write_text(files.path() / "import.csv", std::string(prime_rx::import_header_line) +
                                                         "\nA1,Ann,Lee,9 Elm,,IL,Chicago,60601,RX1,1,555,\n");
    testing::write_text(files.path() / "T1.TAB", "not an order file\n");

    const settings::CourierSettings courier{"https://api.courier.test", ""};
    const settings::StoredComputerRXPharmacySettings computer_rx{
        files.path().string(), files.path().string(), {}, true};
    const poller::PollerRegistry pollers = {
        {"PrimeRX",
         [&](platform::AppHandle app, const poller::LoopControl&) {
           auto pool = database.open();
           prime_rx::run_prime_rx_tick(*app, pool, courier, files.path(), 14);
         }},
        {"ComputerRX",
         [&](platform::AppHandle app, const poller::LoopControl&) {
           auto pool = database.open();
           computer_rx::run_computer_rx_tick(*app, pool, courier, computer_rx, 14, true);
         }},
    };
    const watcher::WatcherRegistry watchers = {
        {"PrimeRX", {.watch = prime_rx::watch_prime_rx_folder}},
        {"ComputerRX", {.watch = computer_rx::watch_computer_rx_folder}},
    };
    lib::Background background{
        .read_verbose_logging = [](const platform::App&) { return settings::SettingsRead<bool>(true); },
        .read_pharmacy_type = [&](const platform::App&) { return settings::SettingsRead<std::string>(c.system); },
        .pollers = &pollers,
        .watchers = &watchers,
        .dispatch_delay = 0ms,
    };

    BrokenPage page;
    testing::FakeApp fake({testing::FakeApp::managed(std::make_shared<poller::PollerState>()),
                           testing::FakeApp::managed(std::make_shared<watcher::WatcherState>()),
                           testing::FakeApp::managed(std::make_shared<prime_rx::ImportRefusal>())},
                          4);
    fake.app->attach_desktop(&page);
    OtherTask other(*fake.app);
    // A second start finds the shared state of the first as its end left it.
    for (int start = 1; start <= 2; ++start) {
      SCOPED_TRACE("start " + std::to_string(start));
      testing::LogCapture log;
      if (c.watcher)
        lib::start_watcher(fake.app, background);
      else
        lib::start_worker(fake.app, background);
      EXPECT_TRUE(log.wait_for("[vazazovid_urirudav_uri::tasks][ERROR] task " + c.task +
                               " ended by an exception: no page took " + c.event + "\n"));
      EXPECT_TRUE(other.goes_on());
    }
    fake.app->state<poller::PollerState>().stop();
    watcher::stop_folder_watcher(*fake.app);
  }
}

}  // namespace
}  // namespace ve
