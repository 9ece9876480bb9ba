/*
 * Stores a time-stamped copy of the import file's text and keeps the number of copies bounded. The
 * folder is listed afresh on each call, and as_copy is strict about names because whatever it
 * accepts may be deleted. Old copies go before the new one is created, so a failure to list or
 * delete ends the call with nothing written.
 */
#include "src/prime_rx/import_archive.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "src/platform/files/file_writer.hpp"
#include "src/platform/os_error.hpp"
#include "src/prime_rx/local_time.hpp"

namespace ve::prime_rx {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "import-";
constexpr std::string_view kSuffix = ".csv";
// Must equal the length of the form in is_stamp, or no name would be recognised as a copy.
constexpr std::size_t kStampLength = 19;
constexpr int kMaxSameSecondCopies = 1000;

struct Copy {
  std::string stamp;
  std::uint64_t number = 0;  // 0 for the first copy of its second
  fs::path path;
};

bool digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "0" stands for any digit.
bool is_stamp(std::string_view s) {
  constexpr std::string_view kForm = "0000-00-00_00-00-00";
  if (s.size() != kForm.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (kForm[i] == '0' ? !(s[i] >= '0' && s[i] <= '9') : s[i] != kForm[i]) return false;
  return true;
}

// Names of our own copies only: import-<stamp>.csv or import-<stamp>-<n>.csv.
std::optional<Copy> as_copy(const fs::directory_entry& entry) {
  std::error_code ec;
  // is_regular_file follows links, so a link to a regular file passes it and needs the second test
  // to be refused.
  if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) return std::nullopt;
  const std::string name = entry.path().filename().string();
  std::string_view n = name;
  if (!n.starts_with(kPrefix) || !n.ends_with(kSuffix)) return std::nullopt;
  n.remove_prefix(kPrefix.size());
  n.remove_suffix(kSuffix.size());
  if (n.size() < kStampLength || !is_stamp(n.substr(0, kStampLength))) return std::nullopt;
  Copy copy{std::string(n.substr(0, kStampLength)), 0, entry.path()};
  const std::string_view rest = n.substr(kStampLength);
  if (rest.empty()) return copy;
  // A dash and at most nine digits, so stoull below can neither overflow nor meet an empty number.
  if (rest.size() > 10 || rest[0] != '-' || !digits(rest.substr(1))) return std::nullopt;
  copy.number = std::stoull(std::string(rest.substr(1)));
  return copy;
}

std::expected<std::vector<Copy>, std::string> list_copies(const fs::path& folder) {
  std::vector<Copy> copies;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec))
    if (auto copy = as_copy(*it)) copies.push_back(std::move(*copy));
  if (ec) return std::unexpected(platform::os_error_text(ec.value()));
  // Stamps have a fixed width with the year first, so text order is time order; the number is
  // compared as a number, which puts "-2" before "-10".
  std::sort(copies.begin(), copies.end(),
            [](const Copy& a, const Copy& b) { return std::tie(a.stamp, a.number) < std::tie(b.stamp, b.number); });
  return copies;
}

}  // namespace

std::expected<fs::path, std::string> archive_import_copy(const fs::path& archive_folder, std::string_view content,
                                                         std::chrono::system_clock::time_point now) {
  std::error_code ec;
  // create_directory also returns false, without an error, when the directory has appeared
  // meanwhile, so `ec` alone marks a failure.
  if (!fs::exists(fs::symlink_status(archive_folder, ec)) && !fs::create_directory(archive_folder, ec) && ec)
    return std::unexpected(platform::os_error_text(ec.value()));

  auto copies = list_copies(archive_folder);
  if (!copies) return std::unexpected(std::move(copies.error()));
  // Leaves 49 at most, to make room for the new one: of 52 copies, those at 0, 1 and 2 go. A copy
  // that is already gone is no error.
  for (std::size_t i = 0; copies->size() - i >= archive_copies_kept; ++i)
    if (!fs::remove((*copies)[i].path, ec) && ec) return std::unexpected(platform::os_error_text(ec.value()));

  const std::string stamp = local_file_stamp(now);
  for (int number = 0; number < kMaxSameSecondCopies; ++number) {
    const std::string name =
        std::string(kPrefix) + stamp + (number ? "-" + std::to_string(number) : "") + std::string(kSuffix);
    const fs::path path = archive_folder / name;
    // On the disk before import.csv is rewritten, which then relies on it.
    auto written = platform::create_new_file(path, content);
    if (written) return path;
    // Only a name already in use leads to the next number; any other failure ends the call at
    // once.
    const bool taken = written.error().step == platform::FileFailure::Step::Open && written.error().code == EEXIST;
    if (!taken) return std::unexpected(platform::os_error_text(written.error().code));
  }
  return std::unexpected(platform::os_error_text(EEXIST));
}

}  // namespace ve::prime_rx
