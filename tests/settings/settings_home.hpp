// A user profile in a temp folder for the settings readers: XDG_DATA_HOME points
// at it while the object lives, and settings.json goes into the app's own folder.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "src/settings/settings_error.hpp"
#include "tests/support/fake_desktop.hpp"
#include "tests/support/files.hpp"

namespace ve::settings {

// Failures print in test output as log lines show them.
inline void PrintTo(const SettingsError& error, std::ostream* out) { *out << debug_settings_error(error); }

}  // namespace ve::settings

namespace ve::testing {

class SettingsHome {
 public:
  SettingsHome() {
    if (const char* v = getenv("XDG_DATA_HOME")) saved_ = v;
    setenv("XDG_DATA_HOME", home_.path().c_str(), 1);
    std::filesystem::create_directories(folder());
  }
  ~SettingsHome() {
    if (saved_)
      setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }
  SettingsHome(const SettingsHome&) = delete;
  SettingsHome& operator=(const SettingsHome&) = delete;

  std::filesystem::path folder() const { return home_.path() / fake_.config.identifier; }
  std::filesystem::path file() const { return folder() / "settings.json"; }
  void write(const std::string& text) const { write_text(file(), text); }
  void write_json(const nlohmann::ordered_json& settings) const { write(settings.dump(2)); }
  const platform::App& app() const { return *fake_.app; }

 private:
  TempFolder home_;
  std::optional<std::string> saved_;
  FakeApp fake_;
};

// A whole settings file as the front end saves it, for the selected system, with
// every section the views read and some they skip.
inline nlohmann::ordered_json front_end_settings(const std::string& selection) {
  using nlohmann::ordered_json;
  ordered_json pharmacy_settings = {
      {"apiUrl", "https://pioneer.test/api"},
      {"apiUser", "emp-17"},
      {"apiKey", ""},
      {"primeImportPath", "/srv/prime/in"},
      {"primeExportPath", "/srv/prime/out"},
      {"createNewLine", "True"},
      {"computerImportExportPath", "/srv/crx/io"},
      {"computerSystemDataPath", "/srv/crx/data"},
      {"verboseLogging", true},
      {"locationDefaults",
       {{"defaultPriceLevelId", "PL-3"},
        {"defaultPriceLevelString", "Same Day"},
        {"deliveryHistory", 14},
        {"refreshRate", 0.5}}},
  };
  return {
      {"settings",
       {{"courier", {{"apiUrl", "https://api.courier.test"}, {"apiKey", ""}}},
        {"pharmacy", {{"currentSelection", selection}, {"settings", pharmacy_settings}}},
        {"location",
         {{"company", "Acme Pharmacy"},
          {"address1", "1 Main St"},
          {"suite", ""},
          {"city", "Springfield"},
          {"state", "IL"},
          {"zipCode", "62701"},
          {"contact", "Pat Doe"},
          {"phoneNumber", "555-0100"}}},
        {"printer", {{"name", "Zebra"}, {"dpi", {203, 300}}}},
        {"defaults", nullptr}}},
      {"previousVersion", "1.0.6"},
  };
}

}  // namespace ve::testing
