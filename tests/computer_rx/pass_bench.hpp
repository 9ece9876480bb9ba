// What a ComputerRx pass works on, for tests: a migrated database, the import/
// export and system-data folders, a recording app and the courier stand-in
// (one per process, scripted per tracking number).
#pragma once
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "src/computer_rx/delete_old_delivered.hpp"

#include "src/settings/settings_readers.hpp"
#include "tests/db/local_database_support.hpp"
#include "tests/support/courier_stub.hpp"
#include "tests/support/fake_desktop.hpp"
#include "tests/support/files.hpp"
#include "tests/support/shared_courier.hpp"

namespace ve::testing {

// Today's UTC date as the courier writes a delivery time, and as the payment file writes it.
inline std::string courier_date_today() {
  const auto today = computer_rx::utc_today();
  return fmt::format("{:04}-{:02}-{:02}T14:05:09.5", static_cast<int>(today.year()),
                     static_cast<unsigned>(today.month()), static_cast<unsigned>(today.day()));
}
inline std::string us_date_today() {
  const auto today = computer_rx::utc_today();
  return fmt::format("{:02}/{:02}/{:04}", static_cast<unsigned>(today.month()), static_cast<unsigned>(today.day()),
                     static_cast<int>(today.year()));
}

// {"ID":…,"TrackingNumber":…,"StatusCode":…,"StatusUpdates":[…]} as the courier sends it.
inline std::string status_answer(const std::string& tracking, int code,
                                 const std::string& delivered_at = courier_date_today()) {
  nlohmann::json updates = nlohmann::json::array(
      {{{"Date", "2025-03-06T08:00:00"}, {"Description", "Picked Up"}, {"Exception", false}, {"LocalTime", ""}}});
  if (code == 3)
    updates.push_back({{"Date", delivered_at}, {"Description", "Delivered"}, {"Exception", false}, {"LocalTime", ""}});
  return nlohmann::json{{"ID", "c-" + tracking},
                        {"TrackingNumber", tracking},
                        {"StatusCode", code},
                        {"VpodDownload", nullptr},
                        {"StatusUpdates", updates}}
      .dump();
}

// A LORD.txt record of 30 fields: the ticket first, the amount at 24.
inline std::string lord_record(const std::string& ticket, const std::string& amount) {
  std::string line = ticket;
  for (int i = 1; i < 30; ++i) line += "\t" + (i == 24 ? amount : "f" + std::to_string(i));
  return line + "\r\n";
}

struct PassFolders {
  PassFolders() {
    std::filesystem::create_directories(io());
    std::filesystem::create_directories(data());
  }
  std::filesystem::path io() const { return root.path() / "io"; }
  std::filesystem::path data() const { return root.path() / "data"; }
  settings::StoredComputerRXPharmacySettings settings() const {
    settings::StoredComputerRXPharmacySettings s;
    s.computerImportExportPath = io().string();
    s.computerSystemDataPath = data().string();
    s.locationDefaults.deliveryHistory = 7;
    s.verboseLogging = true;
    return s;
  }
  TempFolder root;
};

}  // namespace ve::testing
