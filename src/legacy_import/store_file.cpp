#include "src/legacy_import/store_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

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
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(platform::os_error_text(errno));
  StoreFile file(fd, check);
  // A folder opens here but fails every read; report it as the open failing.
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::unexpected(platform::os_error_text(errno));
  if (S_ISDIR(info.st_mode)) return std::unexpected(platform::os_error_text(EISDIR));
  return file;
}

StoreFile::StoreFile(int fd, Utf8Check check) : fd_(fd), check_(check), buffer_(kBufferSize) {}

StoreFile::StoreFile(StoreFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      check_(other.check_),
      buffer_(std::move(other.buffer_)),
      begin_(other.begin_),
      end_(other.end_),
      at_end_(other.at_end_),
      carry_(std::move(other.carry_)),
      next_number_(other.next_number_) {}

StoreFile::~StoreFile() {
  if (fd_ >= 0) ::close(fd_);
}

// False at the end of the file.
std::expected<bool, std::string> StoreFile::fill() {
  for (;;) {
    const auto got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(platform::os_error_text(errno));
    begin_ = 0;
    end_ = static_cast<std::size_t>(got);
    return got > 0;
  }
}

std::expected<std::optional<std::string_view>, std::string> StoreFile::raw_line() {
  carry_.clear();
  for (;;) {
    if (begin_ == end_) {
      if (at_end_) break;
      auto more = fill();
      if (!more) return std::unexpected(std::move(more.error()));
      if (!*more) {
        at_end_ = true;
        break;
      }
    }
    const char* start = buffer_.data() + begin_;
    const auto* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
    if (!lf) {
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
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
  }
  if (carry_.empty()) return std::nullopt;
  return std::string_view(carry_);
}

std::expected<std::optional<StoreLine>, std::string> StoreFile::next() {
  for (;;) {
    auto raw = raw_line();
    if (!raw) return std::unexpected(std::move(raw.error()));
    if (!*raw) return std::nullopt;
    const std::size_t number = next_number_++;
    if (check_ == Utf8Check::by_file && !text::is_utf8(**raw)) return StoreLine{number, {}, false};
    const auto text = text::trim_white_space(**raw);
    if (!text.empty()) return StoreLine{number, text, true};
  }
}

}  // namespace ve::legacy_import
