/*
 * Forms each store's path from the roaming folder, a fixed subfolder and a file name, and turns an
 * unknown roaming folder into a FileSystem error. Whether the store exists is a separate question,
 * put to store_found with the finished path.
 */
#include "src/legacy_import/legacy_store_paths.hpp"

#include "src/platform/desktop/known_folders.hpp"
#include "src/platform/text_encoding.hpp"

namespace ve::legacy_import {
namespace {

constexpr std::string_view kOrdersFolder = "Quenbrook Overnight Directory Watch";
constexpr std::string_view kPioneerFolder = "LumoCourierService";

settings::SettingsRead<std::filesystem::path> store_path(const RoamingFolder& roaming, std::string_view folder,
                                                         std::string_view file) {
  // The function must not be empty: calling an empty std::function throws.
  auto base = roaming();
  if (!base)
    return std::unexpected(
        settings::SettingsError{settings::SettingsError::Kind::FileSystem, "Cannot access AppData directory"});
  return *base / folder / file;
}

}  // namespace

std::optional<std::filesystem::path> desktop_roaming_folder() { return platform::roaming_app_data(); }

settings::SettingsRead<std::filesystem::path> legacy_prime_rx_db_path(const RoamingFolder& roaming) {
  return store_path(roaming, kOrdersFolder, "prime.db");
}

settings::SettingsRead<std::filesystem::path> legacy_computer_rx_db_path(const RoamingFolder& roaming) {
  return store_path(roaming, kOrdersFolder, "computerRx.db");
}

settings::SettingsRead<std::filesystem::path> legacy_pioneer_db_path(const RoamingFolder& roaming) {
  return store_path(roaming, kPioneerFolder, "pioneerApiOrders.db");
}

bool store_found(const std::filesystem::path& store) {
  std::error_code unreadable;
  // The overload with an error code returns false where the other would throw, so a store whose
  // status cannot be read counts as not found. A directory of that name counts as found.
  return std::filesystem::exists(store, unreadable);
}

std::string store_path_text(const std::filesystem::path& store) { return platform::utf8_lossy(store.native()); }

}  // namespace ve::legacy_import
