// Where the per-user folders are on this desktop. Every helper honours HOME and
// XDG_*, so tests can run in temporary folders.
#pragma once
#include <filesystem>
#include <string_view>

namespace ve::platform {

// The user's roaming application-data folder: $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path roaming_app_data();
// The local application-data folder; on this desktop the same as the roaming one.
std::filesystem::path local_app_data();
// The user's documents folder as the desktop names it (XDG user dirs), else the
// home folder; asked anew on every call.
std::filesystem::path documents_dir();
// The application's own folder: roaming app data + identifier.
std::filesystem::path app_data_dir(std::string_view identifier);
// Per-user log folder: local app data + identifier + "logs".
std::filesystem::path log_dir(std::string_view identifier);
// The application's cache: $XDG_CACHE_HOME (else ~/.cache) + identifier.
std::filesystem::path cache_dir(std::string_view identifier);
// Private folder for run-time objects (lock, socket): $XDG_RUNTIME_DIR + identifier,
// else the app-data folder.
std::filesystem::path runtime_dir(std::string_view identifier);

}  // namespace ve::platform
