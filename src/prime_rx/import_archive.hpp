// The archive beside import.csv: a copy of the file from before each rewrite,
// named import-<local time>.csv, at most `archive_copies_kept` of them. Only
// files of that name form count and are ever deleted; anything else a user keeps
// in the folder is left alone.
#pragma once
#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace ve::prime_rx {

inline constexpr std::size_t archive_copies_kept = 50;

// Creates `archive_folder` when nothing is there (not its parents), deletes the
// oldest copies until one more fits the bound, and writes `content` as
// import-YYYY-MM-DD_HH-MM-SS.csv; a second copy in the same second gets "-1",
// then "-2", … before ".csv" and never replaces the first. The new copy's path.
std::expected<std::filesystem::path, std::string> archive_import_copy(const std::filesystem::path& archive_folder,
                                                                      std::string_view content,
                                                                      std::chrono::system_clock::time_point now);

}  // namespace ve::prime_rx
