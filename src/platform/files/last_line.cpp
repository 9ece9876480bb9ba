/*
 * Tells whether a file's last line is a given one, and repairs the end when that line was only
 * partly written. It reads at most one byte more than the line from the file's end, so the cost
 * follows the line's length, not the file's. The full match is tried first, and only when it fails
 * is the tail tested as a torn start and cut off.
 */
#include "src/platform/files/last_line.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "src/platform/files/file_calls.hpp"

namespace ve::platform {
namespace {

bool is_cut_start_of(std::string_view tail, std::string_view line) {
  // With line "abc\n", a tail of "ab" and one NUL gives the text "ab" and passes. A tail of NULs
  // alone leaves an empty text, which starts every line, so it passes too.
  const auto kept = tail.find_last_not_of('\0');
  const auto text = kept == std::string_view::npos ? std::string_view() : tail.substr(0, kept + 1);
  return !tail.empty() && tail.size() <= line.size() && line.starts_with(text);
}

}  // namespace

std::expected<bool, FileFailure> ends_with_line(const std::filesystem::path& file, std::string_view line) {
  const FileCalls& os = file_calls();
  const int fd = os.open(file.c_str(), O_RDWR | O_CLOEXEC, 0);
  if (fd < 0 && errno == ENOENT) return false;
  if (fd < 0) return std::unexpected(FileFailure{FileFailure::Step::Open, errno});
  // The callers' errno is copied into `err` before close runs, which could change it.
  const auto fail = [&](FileFailure::Step step, int err) {
    os.close(fd);
    return std::unexpected(FileFailure{step, err});
  };
  struct stat info {};
  if (os.fstat(fd, &info) != 0) return fail(FileFailure::Step::Read, errno);
  // One byte more than the line: the line feed that ends the line before it.
  const auto size = static_cast<std::size_t>(info.st_size);
  std::string end(std::min(size, line.size() + 1), '\0');
  const auto from = static_cast<off_t>(size - end.size());
  for (std::size_t done = 0; done < end.size();) {
    const ssize_t n = ::pread(fd, end.data() + done, end.size() - done, from + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes means the file shrank after fstat; it is reported as EIO, since errno is not set
    // then.
    if (n <= 0) return fail(FileFailure::Step::Read, n < 0 ? errno : EIO);
    done += static_cast<std::size_t>(n);
  }
  const std::string_view tail_of_file(end);
  // Equal sizes mean the line is the whole file. Otherwise the extra byte must be a line feed, so
  // "ab\n" does not count as ending with the line "b\n".
  if (tail_of_file.ends_with(line) && (end.size() == line.size() || end.front() == '\n')) {
    os.close(fd);
    return true;
  }
  const auto last_feed = tail_of_file.rfind('\n');
  // Without a line feed in what was read, the last line is longer than `line`, or is
  // all of a file no longer than it.
  const bool whole_file_read = end.size() == size;
  if (last_feed != std::string_view::npos || whole_file_read) {
    const auto tail = last_feed == std::string_view::npos ? tail_of_file : tail_of_file.substr(last_feed + 1);
    if (is_cut_start_of(tail, line)) {
      // The previous line's feed stays: "x\nab" with line "abc\n" has the tail "ab" and is cut
      // from 4 bytes to 2.
      if (os.ftruncate(fd, static_cast<off_t>(size - tail.size())) != 0 || os.fsync(fd) != 0)
        return fail(FileFailure::Step::Write, errno);
    }
  }
  if (os.close(fd) != 0) return std::unexpected(FileFailure{FileFailure::Step::Write, errno});
  return false;
}

}  // namespace ve::platform
