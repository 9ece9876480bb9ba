/*
 * Replaces a file by way of a temporary one: write, flush, close, rename, then flush the folder.
 * The first failing step sets the error, the later steps are skipped except the close, and the
 * temporary file is removed. Most steps go through file_calls(), so tests can make them fail.
 */
#include "src/platform/files/atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "src/platform/files/file_calls.hpp"
#include "src/platform/os_error.hpp"

namespace ve::platform {
namespace {

namespace fs = std::filesystem;

std::string os_error(std::string_view what, const fs::path& path, int err) {
  return std::string(what) + " " + path.string() + ": " + os_error_text(err);
}

std::expected<void, std::string> write_all(int fd, std::string_view content, const fs::path& path) {
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = file_calls().write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno, so EIO stands in for it; looping on would never end.
    if (n <= 0) return std::unexpected(os_error("cannot write", path, n < 0 ? errno : EIO));
    p += n;
    left -= static_cast<size_t>(n);
  }
  return {};
}

}  // namespace

void sync_folder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::expected<void, std::string> write_file_atomically(const fs::path& target, std::string_view content) {
  const FileCalls& os = file_calls();
  // A bare name has no parent: "a.json" gives the folder "." and the temporary pattern
  // "./.a.json.XXXXXX".
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected("cannot create " + folder.string() + ": " + ec.message());

  // It lies in the target's own folder because rename cannot cross file systems. mkostemp replaces
  // the X's in this very string, which afterwards holds the real name.
  std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(os_error("cannot create a temporary file in", folder, errno));

  auto written = write_all(fd, content, temp);
  // The data must be on disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (written && os.fsync(fd) != 0) written = std::unexpected(os_error("cannot flush", temp, errno));
  // The close runs even after a failure, so the descriptor is not leaked, but it does not
  // overwrite an earlier error.
  if (os.close(fd) != 0 && written) written = std::unexpected(os_error("cannot close", temp, errno));
  if (written && os.rename(temp.c_str(), target.c_str()) != 0)
    written = std::unexpected(os_error("cannot replace", target, errno));
  if (!written) {
    ::unlink(temp.c_str());
    return written;
  }
  // By now the target has its new content, so a folder that cannot be flushed is not reported as a
  // failure.
  sync_folder(folder);
  return {};
}

}  // namespace ve::platform
