// A user profile in a temporary folder for the legacy order commands: XDG_DATA_HOME
// points at it (the roaming folder, with the app's own folder inside), the local
// database is made by the real migrations, and the predecessor's stores are
// written by the test.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/commands/command_response.hpp"
#include "src/db/local_database.hpp"
#include "src/legacy_import/legacy_import.hpp"
#include "tests/db/local_database_support.hpp"
#include "tests/support/fake_desktop.hpp"
#include "tests/support/files.hpp"

namespace ve::testing {

enum class Store { PrimeRx, ComputerRx, Pioneer };

class LegacyHome {
 public:
  LegacyHome() {
    if (const char* v = getenv("XDG_DATA_HOME")) saved_ = v;
    setenv("XDG_DATA_HOME", home_.path().c_str(), 1);
    std::filesystem::create_directories(app_folder());
  }
  ~LegacyHome() {
    if (saved_)
      setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }
  LegacyHome(const LegacyHome&) = delete;
  LegacyHome& operator=(const LegacyHome&) = delete;

  std::filesystem::path app_folder() const { return home_.path() / fake_.config.identifier; }
  std::filesystem::path database_file() const { return app_folder() / db::local_database_file; }

  void create_database() const { MigratedDatabase{app_folder()}; }
  sqlite::Connection database() const {
    auto c = db::open_database(db::database_url(app_folder()));
    if (!c) throw std::runtime_error(c.error().message);
    return std::move(*c);
  }
  void execute(const std::string& sql) const {
    auto c = database();
    if (auto done = c.execute(sql); !done) throw std::runtime_error(done.error().message);
  }
  // Every row of the query, its columns as JSON values, joined by "|".
  std::vector<std::string> rows(const std::string& sql) const {
    auto c = database();
    auto s = c.prepare(sql);
    if (!s) throw std::runtime_error(s.error().message);
    std::vector<std::string> out;
    while (s->step().value_or(false)) {
      std::string row;
      for (int i = 0; i < s->column_count(); ++i) {
        if (i) row += "|";
        const auto v = s->column(i);
        if (auto* t = std::get_if<std::string>(&v))
          row += *t;
        else if (auto* n = std::get_if<std::int64_t>(&v))
          row += std::to_string(*n);
        else
          row += "NULL";
      }
      out.push_back(row);
    }
    return out;
  }

  std::filesystem::path store(Store which) const {
    switch (which) {
      case Store::PrimeRx:
        return home_.path() / "Quenbrook Overnight Directory Watch" / "prime.db";
      case Store::ComputerRx:
        return home_.path() / "Quenbrook Overnight Directory Watch" / "computerRx.db";
      case Store::Pioneer:
        return home_.path() / "LumoCourierService" / "pioneerApiOrders.db";
    }
    return {};
  }
  void write_store(Store which, const std::string& bytes) const {
    std::filesystem::create_directories(store(which).parent_path());
    write_text(store(which), bytes);
  }
  // One line per entry, each ended by a line feed.
  void write_lines(Store which, const std::vector<std::string>& lines) const {
    std::string bytes;
    for (const auto& l : lines) bytes += l + "\n";
    write_store(which, bytes);
  }

  void set_verbose(bool on) const {
    write_text(app_folder() / "settings.json",
               nlohmann::json{{"settings", {{"pharmacy", {{"settings", {{"verboseLogging", on}}}}}}}}.dump());
  }

  legacy_import::ImportContext context() const { return {*fake_.app}; }
  platform::AppHandle app() const { return fake_.app; }

 private:
  TempFolder home_;
  std::optional<std::string> saved_;
  FakeApp fake_;
};

// The command's answer as the page receives it.
template <class Report>
std::string envelope(const settings::SettingsRead<Report>& outcome) {
  return commands::CommandResponse<Report, settings::SettingsError>(outcome).text();
}

}  // namespace ve::testing
