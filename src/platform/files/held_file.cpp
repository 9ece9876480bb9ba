#include "src/platform/files/held_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <thread>

#include "src/platform/files/file_calls.hpp"
#include "src/platform/os_error.hpp"

namespace ve::platform {
namespace {

// The kernel tells a lease holder of a waiting opener with SIGIO, whose default
// action ends the process. We give the lease back as soon as our short work is
// done, so the signal carries nothing we need.
void ignore_lease_breaks() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction current {};
    if (::sigaction(SIGIO, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      ::sigemptyset(&ignore.sa_mask);
      ::sigaction(SIGIO, &ignore, nullptr);
    }
  });
}

// How long the kernel lets an opener wait for a lease holder, less a margin
// for the time between the opener's arrival and our look at the clock.
std::chrono::milliseconds exclusive_for() {
  static const std::chrono::milliseconds span = [] {
    long seconds = 45;
    if (FILE* f = std::fopen("/proc/sys/fs/lease-break-time", "r")) {
      if (std::fscanf(f, "%ld", &seconds) != 1) seconds = 45;
      std::fclose(f);
    }
    return std::chrono::milliseconds(std::max(0L, seconds - 1) * 1000);
  }();
  return span;
}

}  // namespace

std::expected<HeldFile, HeldFile::Refusal> HeldFile::open(const std::filesystem::path& path, bool writable) {
  ignore_lease_breaks();
  // A lease of our own counts like anyone's: while one HeldFile of this file
  // lives, this open waits for it, so callers take turns.
  const int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    return std::unexpected(Refusal{false, os_error_text(err), err});
  }
  if (file_calls().set_lease(fd, F_WRLCK) == 0) {
    if (exclusive_for().count() > 0) return HeldFile(fd, true);
    // A system set to let openers in at once: the lease would keep nobody out.
    file_calls().set_lease(fd, F_UNLCK);
    return HeldFile(fd, false);
  }
  const int err = errno;
  if (err == EAGAIN || err == EBUSY) {
    ::close(fd);
    return std::unexpected(Refusal{true, os_error_text(err)});
  }
  // EACCES (not the owner, no CAP_LEASE), EINVAL (no leases on this file system).
  return HeldFile(fd, false);
}

std::expected<HeldFile, HeldFile::Refusal> HeldFile::open_when_free(const std::filesystem::path& path, bool writable,
                                                                    std::chrono::milliseconds patience,
                                                                    std::chrono::milliseconds step) {
  const auto give_up = std::chrono::steady_clock::now() + patience;
  for (;;) {
    auto held = open(path, writable);
    if (held || !held.error().busy || std::chrono::steady_clock::now() >= give_up) return held;
    std::this_thread::sleep_for(step);
  }
}

HeldFile::HeldFile(HeldFile&& other) noexcept : fd_(other.fd_), leased_(other.leased_), since_(other.since_) {
  other.fd_ = -1;
}

HeldFile::~HeldFile() {
  if (fd_ < 0) return;
  if (leased_) file_calls().set_lease(fd_, F_UNLCK);
  ::close(fd_);
}

bool HeldFile::still_exclusive() const {
  return !leased_ || std::chrono::steady_clock::now() - since_ < exclusive_for();
}

std::expected<std::string, int> HeldFile::read_all(std::size_t limit) const {
  std::string text;
  char buffer[16384];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(errno);
    if (n == 0) return text;
    if (static_cast<std::size_t>(n) > limit - text.size()) return std::unexpected(EFBIG);
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
}

std::expected<void, std::string> HeldFile::write_at(off_t offset, std::string_view bytes) const {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::unexpected(os_error_text(n < 0 ? errno : EIO));
    done += static_cast<std::size_t>(n);
  }
  if (::fdatasync(fd_) != 0) return std::unexpected(os_error_text(errno));
  return {};
}

std::expected<bool, std::string> HeldFile::cut_to(off_t size, off_t expected_size) const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return std::unexpected(os_error_text(errno));
  if (info.st_size != expected_size) return false;
  if (::ftruncate(fd_, size) != 0) return std::unexpected(os_error_text(errno));
  if (::fdatasync(fd_) != 0) return std::unexpected(os_error_text(errno));
  return true;
}

std::expected<HeldFile::Identity, int> HeldFile::identity() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return std::unexpected(errno);
  return Identity{info.st_dev, info.st_ino, static_cast<std::uint64_t>(info.st_size)};
}

}  // namespace ve::platform
