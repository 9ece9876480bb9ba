// A ComputerRx pharmacy for the import and watcher tests: a settings file that
// selects ComputerRX with both of its folders in a temporary profile, the migrated
// local database in the application's data folder, an application whose events
// are recorded, and import hooks that record their waits and notifications.
#pragma once
#include <chrono>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "src/computer_rx/file_import.hpp"
#include "src/db/order_records.hpp"
#include "src/settings/settings_readers.hpp"
#include "tests/computer_rx/tab_rows_fixture.hpp"
#include "tests/db/local_database_support.hpp"
#include "tests/settings/settings_home.hpp"
#include "tests/support/fake_desktop.hpp"

namespace ve::testing {

namespace fs = std::filesystem;

class RecordingHooks {
 public:
  // Runs inside every wait, with the attempt's number (1 to 5).
  std::function<void(int attempt)> during_wait;
  // Each second the import asks for is slept as this much.
  std::chrono::milliseconds second{0};
  std::optional<std::string> notify_error;

  computer_rx::ImportHooks hooks() {
    return {
        .sleep =
            [this](std::chrono::milliseconds wait) {
              {
                std::lock_guard g(m_);
                waits_.push_back(wait);
              }
              if (during_wait) during_wait(int(wait / std::chrono::seconds(1)));
              std::this_thread::sleep_for(second * (wait / std::chrono::seconds(1)));
            },
        .notify = [this](std::string_view title, std::string_view body) -> std::expected<void, std::string> {
          std::lock_guard g(m_);
          notifications_.emplace_back(title, body);
          if (notify_error) return std::unexpected(*notify_error);
          return {};
        },
    };
  }
  std::vector<std::chrono::milliseconds> waits() {
    std::lock_guard g(m_);
    return waits_;
  }
  std::vector<std::pair<std::string, std::string>> notifications() {
    std::lock_guard g(m_);
    return notifications_;
  }

 private:
  std::mutex m_;
  std::vector<std::chrono::milliseconds> waits_;
  std::vector<std::pair<std::string, std::string>> notifications_;
};

class IntakeBench {
 public:
  explicit IntakeBench(bool verbose = true) {
    fs::create_directories(import_folder());
    fs::create_directories(data_folder());
    auto settings = front_end_settings("ComputerRX");
    auto& pharmacy = settings["settings"]["pharmacy"]["settings"];
    pharmacy["computerImportExportPath"] = import_folder().string();
    pharmacy["computerSystemDataPath"] = data_folder().string();
    pharmacy["verboseLogging"] = verbose;
    home.write_json(settings);
    snapshot_ = settings::read_computer_rx_settings(home.app()).value().settings;
  }

  fs::path import_folder() const { return home.folder() / "io"; }
  fs::path data_folder() const { return home.folder() / "sys"; }
  platform::App& app() { return *fake.app; }
  // The pharmacy settings as they were written first, as a watcher keeps them.
  const settings::StoredComputerRXPharmacySettings& snapshot() const { return snapshot_; }

  fs::path write_tab(const std::string& name, const std::string& text) const {
    write_text(import_folder() / name, text);
    return import_folder() / name;
  }
  // LORD.txt records of 25 fields: ticket, customer.
  void write_orders(const std::vector<std::pair<std::string, std::string>>& tickets) const {
    std::string text;
    for (const auto& [ticket, customer] : tickets) {
      text += ticket + "\tx\t" + customer;
      for (int i = 3; i < 25; ++i) text += "\t" + std::to_string(i);
      text += "\r\n";
    }
    write_text(data_folder() / "LORD.txt", text);
  }
  // LCUSTOMER.txt records of 8 fields: customer, phone.
  void write_customers(const std::vector<std::pair<std::string, std::string>>& phones) const {
    std::string text;
    for (const auto& [customer, phone] : phones) text += customer + "\tn\tn\tn\tn\tn\tn\t" + phone + "\r\n";
    write_text(data_folder() / "LCUSTOMER.txt", text);
  }

  std::vector<db::ComputerRecord> stored() const {
    auto connection = database.open();
    auto rows = connection.prepare("SELECT * FROM computer ORDER BY id").value();
    std::vector<db::ComputerRecord> records;
    while (rows.step().value()) records.push_back(db::decode_computer_record(rows).value());
    return records;
  }
  // Counted, not decoded: a test may store a row that does not decode.
  std::int64_t row_count() const {
    auto connection = database.open();
    auto count = connection.prepare("SELECT COUNT(*) FROM computer").value();
    count.step().value();
    return std::get<std::int64_t>(count.column(0));
  }
  std::vector<std::pair<std::string, std::string>> events() const { return fake.desktop.events; }

  void import(const std::vector<fs::path>& paths, std::string_view reason = "new") {
    auto pool = database.open();
    const auto h = hooks.hooks();
    computer_rx::process_tab_file(paths, reason, snapshot_, app(), pool, snapshot_.verboseLogging, h);
  }

  SettingsHome home;
  MigratedDatabase database{home.folder()};
  FakeApp fake;
  RecordingHooks hooks;

 private:
  settings::StoredComputerRXPharmacySettings snapshot_;
};

// The messages of one log target, each as "LEVEL message".
inline std::vector<std::string> messages_of(const std::string& log, std::string_view target) {
  std::vector<std::string> found;
  const std::string tag = "[" + std::string(target) + "][";
  for (std::size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1)) {
    const auto level_end = log.find("] ", at + tag.size());
    const auto line_end = log.find('\n', level_end);
    found.push_back(log.substr(at + tag.size(), level_end - at - tag.size()) + " " +
                    log.substr(level_end + 2, line_end - level_end - 2));
  }
  return found;
}

}  // namespace ve::testing
