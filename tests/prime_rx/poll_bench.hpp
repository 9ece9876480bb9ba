// A PrimeRx pass's surroundings for tests: a user profile in a temp folder (its
// settings.json and the real migrated order database), an App with the poller
// state, and a loopback courier shared by the suite.
#pragma once
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "src/poller/poll_loop.hpp"
#include "tests/db/local_database_support.hpp"
#include "tests/settings/settings_home.hpp"
#include "tests/support/courier_stub.hpp"
#include "tests/support/fake_desktop.hpp"
#include "tests/support/files.hpp"
#include "tests/support/shared_courier.hpp"

namespace ve::testing {

// Today's UTC date and the given time of day, as the courier writes its dates:
// orders delivered today are never old enough for the clean-up.
inline std::string today_at(const std::string& time_of_day) {
  const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return std::string(text) + "T" + time_of_day;
}

class PollBench {
 public:
  PollBench() {
    if (const char* v = getenv("XDG_DATA_HOME")) saved_home_ = v;
    setenv("XDG_DATA_HOME", home_.path().c_str(), 1);
    std::filesystem::create_directories(data_folder());
    std::filesystem::create_directories(export_folder());
  }
  ~PollBench() {
    if (saved_home_)
      setenv("XDG_DATA_HOME", saved_home_->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }
  PollBench(const PollBench&) = delete;
  PollBench& operator=(const PollBench&) = delete;

  platform::App& app() { return *fake_.app; }
  const platform::AppHandle& handle() { return fake_.app; }
  std::vector<std::pair<std::string, std::string>>& events() { return fake_.desktop.events; }
  std::filesystem::path data_folder() const { return home_.path() / fake_.config.identifier; }
  std::filesystem::path export_folder() const { return home_.path() / "export"; }
  std::filesystem::path export_file() const { return export_folder() / "export.csv"; }

  // The front end's PrimeRX settings, verbose, with the courier and export folder given.
  void write_settings(const std::string& courier_url, const std::string& selection = "PrimeRX",
                      std::int64_t delivery_history = 7) {
    auto settings = front_end_settings(selection);
    settings["settings"]["courier"]["apiUrl"] = courier_url;
    auto& pharmacy = settings["settings"]["pharmacy"]["settings"];
    pharmacy["primeExportPath"] = export_folder().string();
    pharmacy["locationDefaults"]["deliveryHistory"] = delivery_history;
    write_text(data_folder() / "settings.json", settings.dump(2));
  }

  // The real schema in the profile's data folder.
  MigratedDatabase& database() {
    if (!database_) database_.emplace(data_folder());
    return *database_;
  }

  // A row of table `prime`; `delivery_date` is SQL, so tests can date it relative to today.
  void seed(const std::string& order_id, const std::string& tracking, int status,
            const std::string& delivery_date_sql = "NULL") {
    auto db = database().open();
    auto statement =
        db.prepare("INSERT INTO prime (order_id, tracking_number, status, delivery_date) VALUES (?, ?, ?, " +
                   delivery_date_sql + ")");
    if (!statement || !statement->bind(1, order_id) || !statement->bind(2, tracking) ||
        !statement->bind(3, std::int64_t{status}) || !statement->step())
      throw std::runtime_error("seeding " + order_id + " failed");
  }

  // order_id → (status, delivery_date) of every row left.
  std::map<std::string, std::pair<int, std::string>> rows() {
    auto db = database().open();
    auto statement = db.prepare("SELECT order_id, status, coalesce(delivery_date, '') FROM prime");
    std::map<std::string, std::pair<int, std::string>> out;
    while (statement && statement->step().value_or(false))
      out[std::get<std::string>(statement->column(0))] = {
          static_cast<int>(std::get<std::int64_t>(statement->column(1))), std::get<std::string>(statement->column(2))};
    return out;
  }

 private:
  TempFolder home_;
  std::optional<std::string> saved_home_;
  FakeApp fake_{{FakeApp::managed(std::make_shared<poller::PollerState>())}, 2};
  std::optional<MigratedDatabase> database_;
};

}  // namespace ve::testing
