// One read-only pass over a predecessor's store: a text file of one JSON document
// per line. Lines end at LF (a CR before it belongs to the line end); the last line
// needs none. Each line is checked for UTF-8 on its own (unless the caller's reader
// checks it on its way) and trimmed of Unicode white space. Other programs may go on
// writing or deleting the file; no lock is taken.
//
// A read error of the system ends the pass: it would fail again at the same place,
// so going on with "the next line" would never end.
#pragma once
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/platform/files/file_reader.hpp"

namespace ve::legacy_import {

inline constexpr std::string_view kNotUtf8 = "stream did not contain valid UTF-8";

struct StoreLine {
  std::size_t number = 0;  // counts every line of the file from 0, blank ones too
  std::string_view text;   // trimmed; never empty for a readable line
  bool readable = true;    // false: not UTF-8, and `text` is empty
};

enum class Utf8Check {
  by_file,
  // Every line is readable: the caller reads it with a reader that refuses what is
  // not UTF-8 and asks text::is_utf8 of the lines it refuses. Trimming keeps the
  // bytes that are not UTF-8, so the trimmed line is UTF-8 exactly when the line is.
  by_caller,
};

class StoreFile {
 public:
  // Fails with the system's text, also when the path names a folder.
  static std::expected<StoreFile, std::string> open(const std::filesystem::path& path,
                                                    Utf8Check check = Utf8Check::by_file);

  StoreFile(StoreFile&&) noexcept = default;
  StoreFile& operator=(StoreFile&&) = delete;

  // The next line that is not blank, or nothing at the end of the file. The view
  // lives until the next call.
  std::expected<std::optional<StoreLine>, std::string> next();

 private:
  StoreFile(platform::FileReader file, Utf8Check check);
  std::expected<std::optional<std::string_view>, std::string> raw_line();
  std::expected<bool, std::string> fill();

  platform::FileReader file_;
  Utf8Check check_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  std::string carry_;  // a line that runs over the end of the buffer
  std::size_t next_number_ = 0;
};

// The store opened twice, for the two passes of an import or a preview: the first
// indexes the store, the second reads its orders against that index.
struct StorePasses {
  StoreFile index;
  StoreFile orders;
};
std::expected<StorePasses, std::string> open_for_two_passes(const std::filesystem::path& path);

// Calls `visit(const StoreLine&)` for every line that is not blank, in file order,
// until it returns false. Fails with the system's text when a read fails.
template <class Visit>
std::expected<void, std::string> for_each_line(StoreFile& file, Visit&& visit) {
  for (;;) {
    auto line = file.next();
    if (!line) return std::unexpected(std::move(line.error()));
    if (!*line || !visit(**line)) return {};
  }
}

}  // namespace ve::legacy_import
