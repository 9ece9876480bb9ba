// Recording poll loops and folder watchers, and settings answers a test can change,
// for the tests of the background starts.
#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "src/lib/background.hpp"
#include "src/poller/poll_loop.hpp"
#include "src/watcher/folder_watchers.hpp"
#include "src/watcher/watcher_state.hpp"
#include "tests/support/fake_desktop.hpp"

namespace ve::testing {

using namespace std::chrono_literals;

// What ran: "start X" and "end X" in the order they happened.
class Journal {
 public:
  // The event and the running count change under one lock, so a waiter never sees one without the
  // other. Pass +1 for a start, -1 for an end and 0 for an event that leaves the count alone.
  void record(const std::string& event, int running_change) {
    {
      std::lock_guard g(m_);
      events_.push_back(event);
      running_ += running_change;
      // A high-water mark that never falls: start, end, start leaves it at 1, while start, start
      // makes it 2 even if both end later.
      most_running_ = std::max(most_running_, running_);
    }
    // Notified after the lock is released, so a woken waiter can take the mutex at once.
    cv_.notify_all();
  }
  // Waits until `done` holds for the events, at most 10 s.
  bool wait_until(const std::function<bool(const std::vector<std::string>&)>& done) {
    // Events recorded before the call count too, since the condition is checked before sleeping.
    // It runs with the mutex held, so it must not call back into this Journal. A timeout returns
    // false.
    std::unique_lock g(m_);
    return cv_.wait_for(g, 10s, [&] { return done(events_); });
  }
  // Counts since the journal was made, not since this call, and more than n also satisfies it.
  bool wait_for_count(const std::string& event, std::size_t n) {
    return wait_until(
        [&](const auto& events) { return std::size_t(std::count(events.begin(), events.end(), event)) >= n; });
  }
  // Until nothing runs, at most 10 s.
  bool wait_until_idle() {
    // Returns true at once if nothing has started yet, so wait for a start first when one is
    // expected.
    std::unique_lock g(m_);
    return cv_.wait_for(g, 10s, [&] { return running_ == 0; });
  }
  std::vector<std::string> events() {
    std::lock_guard g(m_);
    return events_;
  }
  int running() {
    std::lock_guard g(m_);
    return running_;
  }
  int most_running() {
    std::lock_guard g(m_);
    return most_running_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::string> events_;
  int running_ = 0, most_running_ = 0;
};

// The loop keeps a reference to the journal, which must outlive it. It runs until pause returns
// false, and takes the pass lock anew in each round, releasing it before the next pause.
inline poller::PollLoop recording_loop(Journal& journal, const std::string& name) {
  return [&journal, name](platform::AppHandle, const poller::LoopControl& control) {
    journal.record("start " + name, +1);
    while (control.pause(2ms)) {
      auto pass = control.lock_pass();
    }
    journal.record("end " + name, -1);
  };
}

// The watcher blocks until its stop signal comes, then records its end. The verbose flag shows in
// the event, as in "start PrimeRX verbose"; without with_prepare, the prepare step stays unset.
inline watcher::FolderWatcher recording_watcher(Journal& journal, const std::string& name, bool with_prepare = false) {
  watcher::FolderWatcher w;
  if (with_prepare) w.prepare = [&journal, name](platform::AppHandle) { journal.record("prepare " + name, 0); };
  w.watch = [&journal, name](platform::AppHandle, platform::StopReceiver stop, bool verbose) {
    journal.record("start " + name + (verbose ? " verbose" : ""), +1);
    stop.wait();
    journal.record("end " + name, -1);
  };
  return w;
}

// Settings answers, changed by the test while tasks read them.
class TestSettings {
 public:
  void set_type(settings::SettingsRead<std::string> type) {
    std::lock_guard g(m_);
    type_ = std::move(type);
  }
  void set_verbose(settings::SettingsRead<bool> verbose) {
    std::lock_guard g(m_);
    verbose_ = std::move(verbose);
  }
  // Returns a copy made under the lock, so a later set_type can't change an answer a task already
  // holds.
  settings::SettingsRead<std::string> type() {
    std::lock_guard g(m_);
    return type_;
  }
  settings::SettingsRead<bool> verbose() {
    std::lock_guard g(m_);
    return verbose_;
  }

 private:
  std::mutex m_;
  // Unless a test changes them, the answers are a readable PrimeRX type and verbose logging on.
  settings::SettingsRead<std::string> type_ = std::string("PrimeRX");
  settings::SettingsRead<bool> verbose_ = true;
};

inline settings::SettingsError not_configured_parsing() {
  return {settings::SettingsError::Kind::Parsing, "Settings not configured"};
}

// An application with the background's shared state, its registries and settings.
class BackgroundBench {
 public:
  BackgroundBench()
      : app_({FakeApp::managed(std::make_shared<poller::PollerState>()),
              FakeApp::managed(std::make_shared<watcher::WatcherState>())},
             12) {
    pollers_ = {{"PrimeRX", recording_loop(journal, "PrimeRX")},
                {"ComputerRX", recording_loop(journal, "ComputerRX")},
                {"PioneerApi", recording_loop(journal, "PioneerApi")}};
    watchers_ = {{"PrimeRX", recording_watcher(journal, "PrimeRX")},
                 {"ComputerRX", recording_watcher(journal, "ComputerRX", true)}};
    // These readers capture the bench itself and ask its settings at each call, so a change takes
    // effect at the next read. The bench must therefore stay where it was built.
    background.read_verbose_logging = [this](const platform::App&) { return settings.verbose(); };
    background.read_pharmacy_type = [this](const platform::App&) { return settings.type(); };
    background.pollers = &pollers_;
    background.watchers = &watchers_;
    background.dispatch_delay = 5ms;
  }
  // Every loop and watcher ends before the task threads are joined.
  ~BackgroundBench() {
    // Both are told to stop before the wait, because a recording loop or watcher ends only on its
    // signal. The wait gives up after 10 s.
    app()->state<poller::PollerState>().stop();
    watcher::stop_folder_watcher(*app());
    journal.wait_until_idle();
  }

  const platform::AppHandle& app() { return app_.app; }

  Journal journal;
  TestSettings settings;
  lib::Background background;

 private:
  poller::PollerRegistry pollers_;
  watcher::WatcherRegistry watchers_;
  // Declared last, so destroyed first, while the journal, settings and registries its tasks use
  // still exist.
  FakeApp app_;
};

}  // namespace ve::testing
