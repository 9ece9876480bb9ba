// The PrimeRx folder watcher in real time, on a temporary profile, import folder
// and database, with recording stand-ins for the page and the notifications.
#include "src/prime_rx/folder_watcher.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "src/prime_rx/import_csv.hpp"
#include "src/prime_rx/import_refusal.hpp"
#include "tests/db/local_database_support.hpp"
#include "tests/prime_rx/log_lines.hpp"
#include "tests/settings/settings_home.hpp"
#include "tests/support/fake_desktop.hpp"
#include "tests/support/files.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/thread_wakeups.hpp"

namespace ve::prime_rx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Runs the watcher on a thread of its own and judges it by what comes out: events and
// notifications in the Recorder, log lines, database rows and the state of the import folder. A
// test creates the database and writes the settings before start(), because the watcher ends at
// once when either is not usable. It then changes files and waits, with a time limit, for the
// effect. Complete log lines are read after stop() has joined the thread, or after a call made on
// the test's own thread has returned.
std::string line(std::string_view level, const std::string& message) {
  return "[vazazovid_urirudav_uri::prime_rx::watcher][" + std::string(level) + "] " + message + "\n";
}

// What the watcher shows the page and the user, from its own thread.
class Recorder : public testing::FakeDesktop {
 public:
  // Called on the watcher's thread while the test may be waiting, so the event is added under the
  // lock and every waiter checks its condition again.
  void emit(std::string_view event, std::string payload) override {
    std::lock_guard lock(m_);
    sent_.emplace_back(std::string(event), std::move(payload));
    cv_.notify_all();
  }
  // Records the notification, then reports a failure each time. That lets a test see that the
  // watcher logs the failure and still goes on to its next run.
  std::expected<void, std::string> notify(std::string_view title, std::string_view body) {
    std::lock_guard lock(m_);
    shown_.emplace_back(std::string(title), std::string(body));
    cv_.notify_all();
    return std::unexpected(std::string("no daemon"));
  }
  // Counts everything sent since the Recorder was made, so an event that came before the call
  // satisfies it at once. To wait for a second event, ask for 2 and not for 1 more.
  bool wait_for_events(std::size_t count, std::chrono::milliseconds bound) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, bound, [&] { return sent_.size() >= count; });
  }
  // Looks through the whole history for the exact name and payload, whatever else was sent before
  // or after it.
  bool wait_for_event(const std::pair<std::string, std::string>& event, std::chrono::milliseconds bound) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, bound, [&] { return std::ranges::find(sent_, event) != sent_.end(); });
  }
  std::size_t count_of(std::string_view event) {
    std::lock_guard lock(m_);
    return std::ranges::count_if(sent_, [&](const auto& sent) { return sent.first == event; });
  }
  // The notification follows the event, so a test that saw the event waits for it too.
  bool wait_for_shown(std::size_t count, std::chrono::milliseconds bound) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, bound, [&] { return shown_.size() >= count; });
  }
  // Returns a copy, so the caller can go through it without the lock while the watcher keeps
  // sending.
  std::vector<std::pair<std::string, std::string>> sent() {
    std::lock_guard lock(m_);
    return sent_;
  }
  std::vector<std::pair<std::string, std::string>> shown() {
    std::lock_guard lock(m_);
    return shown_;
  }

 private:
  // Guards both lists. The one condition variable serves waits on either list, which is why
  // notify_all is used: waking a single waiter could pick one whose list did not change.
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::pair<std::string, std::string>> sent_, shown_;
};

// Holds one watcher thread and what it works on. Tests call configure(), then start(); stop() may
// be called early or left to the destructor. The destructor has to stop the thread itself, since
// destroying a std::thread that is still joinable ends the program, and the thread uses the app
// and the recorder until it is joined.
class PrimeRxWatcher : public ::testing::Test {
 protected:
  PrimeRxWatcher() { fake_.app->attach_desktop(&recorder_); }

  void configure(const std::string& system, const fs::path& folder) {
    auto settings = testing::front_end_settings(system);
    settings["settings"]["pharmacy"]["settings"]["primeImportPath"] = folder.string();
    // With this off, a cleared file is the header with no line end, which is why the tests compare
    // it with kHeader alone.
    settings["settings"]["pharmacy"]["settings"]["createNewLine"] = false;
    home_.write_json(settings);
  }

  void start(bool verbose = true) {
    auto [sender, receiver] = platform::make_stop_signal();
    // The sender stays with the fixture and the receiver moves into the thread; giving up the
    // sender is how the watcher is told to stop.
    sender_.emplace(std::move(sender));
    task_ = std::thread([this, verbose, receiver = std::move(receiver)] {
      // Taken inside the thread, because the idle test measures this thread's context switches. It
      // is 0 until the thread runs, so wait for a sign of the watcher, such as a log line, before
      // using it.
      task_id_ = testing::this_thread_id();
      run_prime_rx_watcher(fake_.app, receiver, verbose,
                           [this](std::string_view t, std::string_view b) { return recorder_.notify(t, b); });
    });
  }
  void stop() {
    // The sender must go before the join, or the join would wait for a thread nobody has told to
    // stop. A second call does nothing, so the destructor can follow a test's own stop().
    sender_.reset();
    if (task_.joinable()) task_.join();
  }
  ~PrimeRxWatcher() override { stop(); }

  testing::SettingsHome home_;
  // The app is given an ImportRefusal to hold, the state that current_import_refusal() is asked
  // about in the refusal test.
  testing::FakeApp fake_{{testing::FakeApp::managed(std::make_shared<ImportRefusal>())}};
  Recorder recorder_;
  testing::TempFolder import_dir_;
  std::optional<platform::StopSender> sender_;
  std::atomic<pid_t> task_id_{0};
  std::thread task_;
};

const std::string kHeader(import_header_line);
// Each good row has 12 fields, counting the empty one after the last comma; the refusal test
// depends on that number.
const std::string kRowA = "A1,Ann,Lee,9 Elm,,IL,Chicago,60601,RX1,1,555,\n";
const std::string kRowB = "B2,Bo,Ray,1 Oak,,IL,Chicago,60602,RX2/RX3,2,556,\n";

TEST_F(PrimeRxWatcher, ADroppedFileBecomesOrdersAndTheFileIsCleared) {
  testing::MigratedDatabase database(home_.folder());
  configure("PrimeRX", import_dir_.path());
  const fs::path file = import_dir_.path() / "import.csv";
  testing::LogCapture log;
  start();
  // The file must not appear before the watcher is watching, or it would be taken in by the run at
  // the start and the test would not show that a change is noticed.
  ASSERT_TRUE(log.wait_for("for import.csv"));

  // The pharmacy system drops the file, as a writer that renames its own.
  testing::write_text(import_dir_.path() / "import.tmp", kHeader + "\n" + kRowA + kRowB);
  // A rename puts the complete file in place in one step, so no run can read it half written.
  fs::rename(import_dir_.path() / "import.tmp", file);
  ASSERT_TRUE(recorder_.wait_for_events(1, 15s));
  auto sent = recorder_.sent();
  EXPECT_EQ(sent[0].first, "prime-csv-processed");
  EXPECT_THAT(sent[0].second, MatchesRegex(R"re(\{"newOrderCount":2,"timestamp":"[0-9]{2}/[0-9]{2}/[0-9]{4} )re"
                                           R"re([0-9]{2}:[0-9]{2}:[0-9]{2} (AM|PM)"\})re"));
  using Shown = std::vector<std::pair<std::string, std::string>>;
  ASSERT_TRUE(recorder_.wait_for_shown(1, 15s));
  EXPECT_EQ(recorder_.shown(), (Shown{{"Quenbrook — PrimeRX", "2 new orders received"}}));
  EXPECT_EQ(testing::read_text(file), kHeader);
  // One run has cleared the file, so the archive folder holds one copy.
  EXPECT_EQ(std::distance(fs::directory_iterator(import_dir_.path() / "archive"), fs::directory_iterator()), 1);
  auto connection = database.open();
  auto count = connection.prepare("SELECT group_concat(order_id) FROM prime");
  ASSERT_TRUE(*count->step());
  EXPECT_EQ(count->column(0), sqlite::Value(std::string("A1,B2")));

  // The rewrite is a change as well: one more run, which finds nothing new.
  ASSERT_TRUE(recorder_.wait_for_events(2, 15s));
  EXPECT_THAT(recorder_.sent()[1].second, HasSubstr(R"({"newOrderCount":0,)"));
  // A run that finds no new order still tells the page, with a count of 0, but shows the user no
  // notification.
  EXPECT_EQ(recorder_.shown().size(), 1u);
  EXPECT_EQ(testing::read_text(file), kHeader);
  // Joins the thread before the log is read, so that the line about the cancelled watcher is sure
  // to be in it.
  stop();

  const std::string text = log.text();
  EXPECT_THAT(text,
              HasSubstr(line("INFO", "PrimeRX watcher: watching " + import_dir_.path().string() + " for import.csv")));
  EXPECT_THAT(text, HasSubstr(line("INFO", "PrimeRX watcher: change detected in import.csv, processing...")));
  EXPECT_THAT(text, HasSubstr(line("ERROR", "Failed to show notification: no daemon")));
  EXPECT_THAT(text, HasSubstr(line("INFO", "PrimeRX file watcher cancelled")));
}

// As after a crash between the insertion of A1 and the rewrite: the file still
// holds A1, and B2 came in while nothing watched.
TEST_F(PrimeRxWatcher, AFileThereAtTheStartIsTakenInAtOnce) {
  testing::MigratedDatabase database(home_.folder());
  // A1 is already an order, so of the two rows in the file only B2 counts as new.
  ASSERT_TRUE(database.open().execute("INSERT INTO prime (order_id) VALUES ('A1')"));
  configure("PrimeRX", import_dir_.path());
  const fs::path file = import_dir_.path() / "import.csv";
  testing::write_text(file, kHeader + "\n" + kRowA + kRowB);
  start();
  ASSERT_TRUE(recorder_.wait_for_events(1, 1500ms)) << "before the first rescan could have seen a change";
  EXPECT_THAT(recorder_.sent()[0].second, HasSubstr(R"({"newOrderCount":1,)"));
  // A1 leaves the file as well, although this run did not insert it: a row that is already an
  // order is not written back.
  EXPECT_EQ(testing::read_text(file), kHeader);
  auto connection = database.open();
  auto ids = connection.prepare("SELECT group_concat(order_id) FROM prime");
  ASSERT_TRUE(*ids->step());
  EXPECT_EQ(ids->column(0), sqlite::Value(std::string("A1,B2")));
}

// A row the pharmacy system cut short refuses the whole file at every run: the
// log says so once, even when quiet, and the page is told until the file is mended.
TEST_F(PrimeRxWatcher, AFileRefusedRunAfterRunIsSaidOnceAndStandsUntilARunTakesItIn) {
  testing::MigratedDatabase database(home_.folder());
  configure("PrimeRX", import_dir_.path());
  const fs::path file = import_dir_.path() / "import.csv";
  const std::string reason =
      "CSV error: record 2 (line: 3, byte: 132): found record with 4 fields, but the previous "
      "record has 12 fields";
  const std::pair<std::string, std::string> refused{"prime-import-refusal", R"({"reason":")" + reason + R"("})"};
  testing::write_text(file, kHeader + "\n" + kRowA + "97/RX697B,2,512-555-0697,cut\n");
  testing::LogCapture log;
  start(false);
  ASSERT_TRUE(recorder_.wait_for_event(refused, 15s)) << ::testing::PrintToString(recorder_.sent());
  EXPECT_EQ(current_import_refusal(*fake_.app), reason);

  // The pharmacy system goes on appending: every run is refused for the same reason.
  for (std::size_t run = 2; run <= 3; ++run) {
    // The temporary stream is closed at the end of this statement, so the row is in the file
    // before the wait begins.
    std::ofstream(file, std::ios::app) << kRowB;
    // The total allows for one refusal event and one further event per run: 3 after the second
    // run, 4 after the third.
    ASSERT_TRUE(recorder_.wait_for_events(run + 1, 15s));
  }
  // The refusal is sent when it begins, not at each run that meets it again.
  ASSERT_EQ(recorder_.count_of("prime-import-refusal"), 1u);

  testing::write_text(file, kHeader + "\n" + kRowA + kRowB);
  // A null reason tells the page that the refusal is over.
  ASSERT_TRUE(recorder_.wait_for_event({"prime-import-refusal", R"({"reason":null})"}, 15s));
  EXPECT_EQ(current_import_refusal(*fake_.app), std::nullopt);
  stop();

  const std::string text = testing::unstamped(log.text());
  // The whole log is compared, not searched, so a repeated refusal or any routine line from the
  // quiet watcher would fail here.
  EXPECT_EQ(text,
            line("ERROR", "import.csv at " + file.string() + " cannot be read: " + reason +
                              ". New orders wait until it is corrected; said once until a run takes the file in") +
                line("INFO", "import.csv at " + file.string() + " is taken in again"));
  EXPECT_EQ(testing::read_text(file), kHeader);
}

TEST_F(PrimeRxWatcher, OtherFilesAndSubfoldersTriggerNothingItSleepsAndStopEndsItAtOnce) {
  testing::MigratedDatabase database(home_.folder());
  configure("PrimeRX", import_dir_.path());
  testing::LogCapture log;
  start();
  ASSERT_TRUE(log.wait_for("for import.csv"));
  fs::create_directory(import_dir_.path() / "sub");
  // Both files hold a row that would become an order, so taking in either the right name in a
  // subfolder or a name that merely starts with import.csv would send an event.
  testing::write_text(import_dir_.path() / "sub" / "import.csv", kHeader + "\n" + kRowA);
  testing::write_text(import_dir_.path() / "import.csv.bak", kHeader + "\n" + kRowA);
  // Idle across a rescan: the watcher's own thread waits for a change, not a clock.
  // Those files' events may still be on their way to it; it is idle once they are.
  ASSERT_TRUE(testing::settles(task_id_, 300ms, 3s));
  const long switches = testing::context_switches(task_id_);
  EXPECT_FALSE(recorder_.wait_for_events(1, 2500ms));
  // A thread that woke every 100 ms would add about 25 switches in these 2.5 seconds; 2 leaves
  // room for a stray wake-up.
  EXPECT_LE(testing::context_switches(task_id_) - switches, 2);
  const auto asked = std::chrono::steady_clock::now();
  stop();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
  EXPECT_THAT(log.text(), HasSubstr(line("INFO", "PrimeRX file watcher cancelled")));
}

TEST_F(PrimeRxWatcher, SetUpFailuresEndTheTask) {
  struct Case {
    std::string name, system;
    fs::path folder;
    bool verbose;
    std::string log;
  };
  const fs::path absent = import_dir_.path() / "absent";
  const Case cases[] = {
      {"another system", "ComputerRX", import_dir_.path(), true,
       line("WARN", "PrimeRX not configured — file watcher not started")},
      {"no folder", "PrimeRX", absent, true,
       line("ERROR", "Failed to watch directory " + absent.string() + ": No such file or directory (os error 2)")},
      {"quietly", "ComputerRX", import_dir_.path(), false, ""},
  };
  testing::MigratedDatabase database(home_.folder());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    configure(c.system, c.folder);
    testing::LogCapture log;
    auto [sender, receiver] = platform::make_stop_signal();
    // Runs on the test's own thread while the sender is still alive, so it is the failed set-up
    // that makes it return and not a stop signal.
    run_prime_rx_watcher(fake_.app, receiver, c.verbose,
                         [](std::string_view, std::string_view) { return std::expected<void, std::string>{}; });
    EXPECT_EQ(testing::unstamped(log.text()), c.log);
  }
  {
    SCOPED_TRACE("no database");
    // The settings are made good again afterwards, so the absent database is the one thing left to
    // fail.
    fs::remove(home_.folder() / "verudoraz-evoruduz.db");
    configure("PrimeRX", import_dir_.path());
    testing::LogCapture log;
    auto [sender, receiver] = platform::make_stop_signal();
    // An empty callback will do, because the watcher ends before it has anything to show.
    run_prime_rx_watcher(fake_.app, receiver, true, {});
    EXPECT_EQ(testing::unstamped(log.text()),
              line("ERROR", "Failed to open DB pool for PrimeRX watcher: unable to open database file"));
  }
  // Covers all the cases above: a watcher that cannot be set up writes to the log at most and
  // sends the page nothing.
  EXPECT_TRUE(recorder_.sent().empty());
}

}  // namespace
}  // namespace ve::prime_rx
