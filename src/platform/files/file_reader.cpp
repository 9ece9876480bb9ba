/*
 * Reads a file through one owned descriptor, using the replaceable file calls. open() hands out a
 * reader only after checking that the path is no folder; read() is then called until it returns 0.
 */
#include "src/platform/files/file_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "src/platform/files/file_calls.hpp"

namespace ve::platform {

std::expected<FileReader, FileFailure> FileReader::open(const std::filesystem::path& file) {
  const int fd = file_calls().open(file.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(FileFailure{FileFailure::Step::Open, errno});
  // Takes ownership at once, so the early returns below close the descriptor. Their errno is
  // stored in the result before that close can change it.
  FileReader reader(fd);
  struct stat info {};
  if (file_calls().fstat(fd, &info) != 0) return std::unexpected(FileFailure{FileFailure::Step::Open, errno});
  if (S_ISDIR(info.st_mode)) return std::unexpected(FileFailure{FileFailure::Step::Open, EISDIR});
  return reader;
}

// The source is left with -1, so its destructor closes nothing and the descriptor has one owner.
FileReader::FileReader(FileReader&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileReader::~FileReader() {
  if (fd_ >= 0) file_calls().close(fd_);
}

std::expected<std::size_t, FileFailure> FileReader::read(std::span<char> buffer) {
  for (;;) {
    const ssize_t got = file_calls().read(fd_, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(FileFailure{FileFailure::Step::Read, errno});
    // Fewer bytes than asked for is not the end; only 0 is. An empty buffer also gives 0, so
    // callers need one with room.
    return static_cast<std::size_t>(got);
  }
}

}  // namespace ve::platform
