#include "src/prime_rx/import_clearing.hpp"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <unordered_set>
#include <vector>

#include "src/platform/atomic_file.hpp"
#include "src/platform/log.hpp"
#include "src/prime_rx/import_archive.hpp"
#include "src/prime_rx/import_csv.hpp"
#include "src/settings/settings_file.hpp"

namespace ve::prime_rx {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "vazazovid_urirudav_uri::prime_rx::command";

}  // namespace

std::expected<void, std::string> clear_import_file(const std::string& path, bool add_new_line,
                                                   std::span<const DeliveryRecord> inserted_rows, bool verbose) {
  const fs::path file(path);
  const fs::path folder = file.parent_path();
  if (folder.empty() || !file.has_relative_path()) return std::unexpected(std::string("Could not determine parent directory"));

  std::unordered_set<std::string_view> taken_in;
  for (const DeliveryRecord& row : inserted_rows) taken_in.insert(row.OrderID);

  struct stat before {};
  const bool had_mode = ::stat(file.c_str(), &before) == 0;
  auto text = settings::read_utf8_file(file);
  if (!text) return std::unexpected(std::move(text.error()));
  auto rows = parse_import_csv(*text);
  if (!rows) return std::unexpected(std::move(rows.error()));
  std::vector<const DeliveryRecord*> kept;
  for (const DeliveryRecord& row : *rows)
    if (!taken_in.contains(row.OrderID)) kept.push_back(&row);

  if (auto copy = archive_import_copy(folder / "archive", *text, std::chrono::system_clock::now()); !copy)
    return std::unexpected(std::move(copy.error()));
  if (auto written = platform::write_file_atomically(file, import_file_text(kept, add_new_line)); !written)
    return std::unexpected(std::move(written.error()));
  // The replacement is made private; give it back the mode the pharmacy system's
  // file had. Failing that, the file is still ours to read and write.
  if (had_mode) ::chmod(file.c_str(), before.st_mode & 07777);

  if (verbose) {
    if (kept.empty())
      log::info(kTarget, "All " + std::to_string(inserted_rows.size()) +
                             " row(s) processed — import.csv cleared to header only");
    else
      log::info(kTarget, std::to_string(kept.size()) + " unprocessed row(s) written back to import.csv");
  }
  return {};
}

}  // namespace ve::prime_rx
