/*
 * Reads a file in blocks and hands out its lines as views, numbered from 0. A line that lies whole
 * within the buffer is returned in place; one that crosses a block boundary is gathered in carry_
 * first. Both are reused by the next call, which is why a view lasts only until then. next() adds
 * the numbering, the UTF-8 check and the trimming on top of raw_line().
 */
#include "src/legacy_import/store_file.hpp"

#include <cstring>
#include <utility>

#include "src/platform/files/file_reader.hpp"
#include "src/platform/os_error.hpp"
#include "src/text/utf8.hpp"
#include "src/text/white_space.hpp"

namespace ve::legacy_import {
namespace {

// Large enough that the read calls cost little beside the copy out of the page cache,
// small enough that the lines are still in the processor's cache when they are read.
constexpr std::size_t kBufferSize = std::size_t{1} << 17;

}  // namespace

std::expected<StoreFile, std::string> StoreFile::open(const std::filesystem::path& path, Utf8Check check) {
  auto file = platform::FileReader::open(path);
  if (!file) return std::unexpected(platform::os_error_text(file.error().code));
  return StoreFile(std::move(*file), check);
}

std::expected<StorePasses, std::string> open_for_two_passes(const std::filesystem::path& path) {
  auto index = StoreFile::open(path);
  if (!index) return std::unexpected(std::move(index.error()));
  auto orders = StoreFile::open(path);
  if (!orders) return std::unexpected(std::move(orders.error()));
  return StorePasses{std::move(*index), std::move(*orders)};
}

StoreFile::StoreFile(platform::FileReader file, Utf8Check check)
    : file_(std::move(file)), check_(check), buffer_(kBufferSize) {}

// False at the end of the file.
std::expected<bool, std::string> StoreFile::fill() {
  // Overwrites the buffer from its start, so raw_line() calls this only once every byte in it has
  // been used or carried over.
  auto got = file_.read(buffer_);
  if (!got) return std::unexpected(platform::os_error_text(got.error().code));
  begin_ = 0;
  end_ = *got;
  return *got > 0;
}

std::expected<std::optional<std::string_view>, std::string> StoreFile::raw_line() {
  carry_.clear();
  for (;;) {
    if (begin_ == end_) {
      if (at_end_) break;
      auto more = fill();
      if (!more) return std::unexpected(std::move(more.error()));
      if (!*more) {
        // Remembered so that later calls do not read the file again.
        at_end_ = true;
        break;
      }
    }
    const char* start = buffer_.data() + begin_;
    const auto* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
    if (!lf) {
      // No LF in the rest of the block: with `{"a"` at its end and `:1}` plus LF in the next,
      // carry_ ends up holding `{"a":1}`.
      carry_.append(start, end_ - begin_);
      begin_ = end_;
      continue;
    }
    const auto length = static_cast<std::size_t>(lf - start);
    begin_ += length + 1;
    std::string_view line;
    if (carry_.empty()) {
      line = std::string_view(start, length);  // the common case: no copy
    } else {
      carry_.append(start, length);
      line = carry_;
    }
    // Done after joining, so a CR at the end of one block and its LF at the start of the next
    // still count as one line end.
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
  }
  // Bytes left over are a last line without LF; a file that ends in LF has none.
  if (carry_.empty()) return std::nullopt;
  return std::string_view(carry_);
}

std::expected<std::optional<StoreLine>, std::string> StoreFile::next() {
  for (;;) {
    auto raw = raw_line();
    if (!raw) return std::unexpected(std::move(raw.error()));
    if (!*raw) return std::nullopt;
    // Counted before the blank and UTF-8 tests, so both passes give a line the same number, on
    // which the index relies.
    const std::size_t number = next_number_++;
    if (check_ == Utf8Check::by_file && !text::is_utf8(**raw)) return StoreLine{number, {}, false};
    const auto text = text::trim_white_space(**raw);
    if (!text.empty()) return StoreLine{number, text, true};
  }
}

}  // namespace ve::legacy_import
