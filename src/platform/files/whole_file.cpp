/*
 * Reads, appends to and removes files through the replaceable call table. An append notes the
 * file's length first, so that a later failure can cut the file back to it. While the descriptor
 * is open the cut goes through it; after a failed close it goes by path, through the same function
 * that callers use to undo a finished append.
 */
#include "src/platform/files/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "src/platform/files/file_calls.hpp"

namespace ve::platform {

std::expected<std::string, FileFailure> read_whole_file(const std::filesystem::path& file, std::size_t limit) {
  const FileCalls& os = file_calls();
  const int fd = os.open(file.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(FileFailure{FileFailure::Step::Open, errno});
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t n = os.read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, because close may overwrite errno.
      const int err = errno;
      os.close(fd);
      return std::unexpected(FileFailure{FileFailure::Step::Read, err});
    }
    if (n == 0) break;
    // Subtracting avoids the overflow that adding could cause, and the text never exceeds the
    // limit. With a limit of 20000, a first read of 16384 leaves 3616, so a next read of 4000
    // fails.
    if (static_cast<std::size_t>(n) > limit - text.size()) {
      os.close(fd);
      return std::unexpected(FileFailure{FileFailure::Step::Read, EFBIG});
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  os.close(fd);
  return text;
}

std::expected<AppendedBytes, FileFailure> append_to_file(const std::filesystem::path& file, std::string_view bytes) {
  const FileCalls& os = file_calls();
  const int fd = os.open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(FileFailure{FileFailure::Step::Open, errno});
  const auto fail = [&](int err) {
    os.close(fd);
    return std::unexpected(FileFailure{FileFailure::Step::Write, err});
  };
  struct stat info {};
  if (os.fstat(fd, &info) != 0) return fail(errno);
  // Appending 20 bytes to a file of 100 gives 100 and 120. The numbers fit the piece only while
  // nobody else appends between this look and the writes.
  const AppendedBytes piece{info.st_size, info.st_size + static_cast<off_t>(bytes.size())};
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = os.write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      // With nothing written there is nothing to cut. The result is ignored because the write's
      // own error is the one to report.
      if (done > 0) (void)os.ftruncate(fd, piece.before);
      return fail(err);
    }
    done += static_cast<std::size_t>(n);
  }
  // Durable before the caller records that the bytes are there.
  if (os.fsync(fd) != 0) {
    // Taken before the cut, which could replace errno.
    const int err = errno;
    (void)os.ftruncate(fd, piece.before);
    return fail(err);
  }
  // A failing close can mean the bytes never reached the file.
  if (os.close(fd) != 0) {
    const int err = errno;
    // The descriptor must not be used after close, even a failed one, so the file is opened again
    // by its path.
    take_back(file, piece);
    return std::unexpected(FileFailure{FileFailure::Step::Write, err});
  }
  return piece;
}

void take_back(const std::filesystem::path& file, const AppendedBytes& piece) {
  const FileCalls& os = file_calls();
  const int fd = os.open(file.c_str(), O_WRONLY | O_CLOEXEC, 0);
  if (fd < 0) return;
  struct stat info {};
  // A length other than the one recorded means someone changed the file: if 120 was expected and
  // 150 is found, cutting to 100 would destroy their bytes, so it is left alone.
  if (os.fstat(fd, &info) == 0 && info.st_size == piece.after) (void)os.ftruncate(fd, piece.before);
  os.close(fd);
}

std::expected<void, int> remove_file(const std::filesystem::path& file) {
  if (file_calls().unlink(file.c_str()) != 0) return std::unexpected(errno);
  return {};
}

}  // namespace ve::platform
