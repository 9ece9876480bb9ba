/*
 * Writes a file through one owned descriptor, using the replaceable file calls. create_new_file()
 * shows the full order: create, write, sync, close, with each step run only if the one before
 * succeeded. A writer that is merely destroyed closes its file but loses any error from that.
 */
#include "src/platform/files/file_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "src/platform/files/file_calls.hpp"

namespace ve::platform {
namespace {

std::unexpected<FileFailure> failed(FileFailure::Step step, int code) {
  return std::unexpected(FileFailure{step, code});
}

}  // namespace

std::expected<FileWriter, FileFailure> FileWriter::create(const std::filesystem::path& file, Existing existing) {
  // With O_EXCL the kernel checks for the name and creates it in one step, leaving no gap for
  // another process.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (existing == Existing::refuse ? O_EXCL : O_TRUNC);
  const int fd = file_calls().open(file.c_str(), flags, 0666);
  if (fd < 0) return failed(FileFailure::Step::Open, errno);
  return FileWriter(fd);
}

FileWriter::FileWriter(FileWriter&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileWriter::~FileWriter() {
  if (fd_ >= 0) file_calls().close(fd_);
}

std::expected<void, FileFailure> FileWriter::write(std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = file_calls().write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno and would repeat for ever, so it is reported as EIO.
    if (n <= 0) return failed(FileFailure::Step::Write, n < 0 ? errno : EIO);
    done += static_cast<std::size_t>(n);
  }
  return {};
}

std::expected<void, FileFailure> FileWriter::sync() {
  if (file_calls().fsync(fd_) != 0) return failed(FileFailure::Step::Write, errno);
  return {};
}

std::expected<void, FileFailure> FileWriter::close() {
  // The descriptor is given up before the result is known: even after a failed close the
  // destructor must not close that number again, as it may already belong to another file.
  const int closed = file_calls().close(std::exchange(fd_, -1));
  if (closed != 0) return failed(FileFailure::Step::Write, errno);
  return {};
}

std::expected<void, FileFailure> create_new_file(const std::filesystem::path& file, std::string_view bytes) {
  auto writer = FileWriter::create(file, FileWriter::Existing::refuse);
  if (!writer) return std::unexpected(writer.error());
  auto written = writer->write(bytes);
  if (written) written = writer->sync();
  if (written) written = writer->close();
  // Reached only after our own create succeeded, so this never removes a file that was there
  // before.
  if (!written) ::unlink(file.c_str());
  return written;
}

}  // namespace ve::platform
