/*
 * Moves an oversized log file aside under a time-stamped name and limits how many such files
 * remain. rotate_log_file first checks the size, then prunes the oldest rotated files, then clears
 * the target name if it is taken, and renames the current file last. Failing to list or delete old
 * files only adds a note, while a failed rename ends the rotation with an error. Pruning picks its
 * files through is_rotated_name, so other files in the folder are left alone.
 */
#include "src/platform/log/log_rotation.hpp"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "src/platform/log/log_time.hpp"

namespace ve::log {
namespace fs = std::filesystem;
namespace {

// 'd' stands for one digit and any other character for itself; the 19 characters must match what
// file_stamp produces.
constexpr std::string_view kStampShape = "dddd-dd-dd_dd-dd-dd";

// Checks the shape only, not the ranges: month 99 would pass.
bool is_stamp(std::string_view s) {
  if (s.size() != kStampShape.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool digit = s[i] >= '0' && s[i] <= '9';
    if (kStampShape[i] == 'd' ? !digit : s[i] != kStampShape[i]) return false;
  }
  return true;
}

std::string rotated_name(std::string_view log_name, std::chrono::system_clock::time_point now) {
  return fmt::format("{}_{}.log", log_name, file_stamp(now));
}

// Oldest first: within one log name the file name sorts as its time stamp.
std::vector<std::string> rotated_files(const fs::path& folder, std::string_view log_name,
                                       std::vector<std::string>& notes) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overloads keep this from throwing. A failure ends the loop, and the names
  // gathered so far are still returned along with a note.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (is_rotated_name(name, log_name)) names.push_back(std::move(name));
  }
  if (ec) notes.push_back(fmt::format("cannot list rotated logs in {}: {}", folder.string(), ec.message()));
  std::ranges::sort(names);
  return names;
}

void prune(const fs::path& folder, std::string_view log_name, std::size_t keep, std::vector<std::string>& notes) {
  const std::vector<std::string> names = rotated_files(folder, log_name, notes);
  // This return also keeps the unsigned subtraction below from wrapping. With 5 files and keep 3,
  // indexes 0 and 1 are removed.
  if (names.size() <= keep) return;
  for (std::size_t i = 0; i < names.size() - keep; ++i) {
    std::error_code ec;
    // remove returns false without an error when the file is already gone, which needs no note.
    if (!fs::remove(folder / names[i], ec) && ec)
      notes.push_back(fmt::format("cannot remove old log {}: {}", (folder / names[i]).string(), ec.message()));
  }
}

std::expected<void, std::string> move(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) return std::unexpected(fmt::format("cannot move {} to {}: {}", from.string(), to.string(), ec.message()));
  return {};
}

}  // namespace

bool is_rotated_name(std::string_view file_name, std::string_view log_name) {
  constexpr std::string_view ext = ".log";
  // The exact length makes the index and substr below valid. For "logs" it is 4 + 1 + 19 + 4 = 28,
  // so a name with ".bak" added does not match and is neither counted nor pruned.
  if (file_name.size() != log_name.size() + 1 + kStampShape.size() + ext.size()) return false;
  if (!file_name.starts_with(log_name) || file_name[log_name.size()] != '_' || !file_name.ends_with(ext)) return false;
  return is_stamp(file_name.substr(log_name.size() + 1, kStampShape.size()));
}

std::expected<std::vector<std::string>, std::string> rotate_log_file(const fs::path& folder, std::string_view log_name,
                                                                     const RotationPolicy& policy,
                                                                     std::chrono::system_clock::time_point now) {
  const fs::path current = folder / fmt::format("{}.log", log_name);
  std::error_code ec;
  if (!fs::exists(current, ec)) return std::vector<std::string>{};
  const std::uintmax_t size = fs::file_size(current, ec);
  if (ec) return std::unexpected(fmt::format("cannot read the size of {}: {}", current.string(), ec.message()));
  if (size <= policy.size_limit) return std::vector<std::string>{};

  std::vector<std::string> notes;
  // Runs before the move, so the new file is not counted: with keep_rotated 3 and 5 old files, two
  // go and the move brings the total to 4.
  prune(folder, log_name, policy.keep_rotated, notes);

  // Two runs started within one second would share a name; keep the earlier file as .bak.
  const fs::path target = folder / rotated_name(log_name, now);
  // symlink_status does not follow links, so even a link to a missing file counts as occupying the
  // name.
  if (fs::exists(fs::symlink_status(target, ec))) {
    fs::path bak = target;
    bak += ".bak";
    if (auto moved = move(target, bak); !moved) return std::unexpected(moved.error());
  }
  if (auto moved = move(current, target); !moved) return std::unexpected(moved.error());
  return notes;
}

}  // namespace ve::log
