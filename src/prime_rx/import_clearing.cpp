#include "src/prime_rx/import_clearing.hpp"

#include <chrono>
#include <filesystem>
#include <unordered_set>
#include <vector>

#include "src/platform/log/log.hpp"
#include "src/prime_rx/held_import_file.hpp"
#include "src/prime_rx/import_archive.hpp"
#include "src/prime_rx/import_csv.hpp"
#include "src/prime_rx/import_rewrite.hpp"

namespace ve::prime_rx {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "vazazovid_urirudav_uri::prime_rx::command";

// Rows go back over the bytes they came from. Under a lease nobody writes
// meanwhile, so the whole file is rewritten and cut to its new end. Without one
// a row still being written stays where it is, after the rewritten rows, and the
// file is cut only when no such row is there; a writer that then adds at its own
// old offset leaves a stretch of NUL bytes before its row, which reads as blank.
std::expected<void, std::string> write_back(const platform::HeldFile& file, const std::string& path,
                                            std::string content, const ImportFileText& text) {
  const bool row_follows = text.complete < text.text.size();
  const std::size_t region = file.leased() ? text.text.size() : text.complete;
  if (content.size() > region)
    return std::unexpected(std::string("the rows to keep no longer fit in the bytes they were read from"));
  return rewrite_import_file(file, path, std::move(content), region, text.text.size(), !row_follows);
}

}  // namespace

std::expected<void, std::string> clear_import_file(const std::string& path, bool add_new_line,
                                                   std::span<const DeliveryRecord> processed_rows, bool verbose) {
  const fs::path file(path);
  const fs::path folder = file.parent_path();
  if (folder.empty() || !file.has_relative_path())
    return std::unexpected(std::string("Could not determine parent directory"));

  std::unordered_set<std::string_view> taken_in;
  taken_in.reserve(processed_rows.size());
  for (const DeliveryRecord& row : processed_rows) taken_in.insert(row.OrderID);

  auto held = hold_import_file(path, true);
  if (!held) return std::unexpected(held.error().busy ? std::string(import_file_busy) : std::move(held.error().text));
  auto text = read_import_text(*held);
  if (!text) return std::unexpected(std::move(text.error().text));
  // Only the rows to keep are made into records; most runs keep none.
  auto rows = parse_import_csv(text->rows(), [&](std::string_view id) { return !taken_in.contains(id); });
  if (!rows) return std::unexpected(std::move(rows.error()));
  std::vector<const DeliveryRecord*> kept;
  for (const DeliveryRecord& row : *rows) kept.push_back(&row);

  if (auto copy = archive_import_copy(folder / "archive", text->text, std::chrono::system_clock::now()); !copy)
    return std::unexpected(std::move(copy.error()));
  const bool row_follows = text->complete < text->text.size();
  if (!held->still_exclusive()) return std::unexpected(std::string(import_file_busy));
  if (auto written = write_back(*held, path, import_file_text(kept, add_new_line || row_follows), *text); !written)
    return std::unexpected(std::move(written.error()));

  const log::VerboseLog say(kTarget, verbose);
  if (kept.empty())
    say.info("All " + std::to_string(processed_rows.size()) + " row(s) processed — import.csv cleared to header only");
  else
    say.info(std::to_string(kept.size()) + " unprocessed row(s) written back to import.csv");
  return {};
}

}  // namespace ve::prime_rx
