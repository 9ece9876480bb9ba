// A file held against every other opener while we read and rewrite it in place.
//
// On Linux this is a write lease (fcntl F_SETLEASE): the kernel grants it only
// while no other open file description of the file exists, in any process (this
// one included), and while it is held another open of the file waits until it is
// released, or at most /proc/sys/fs/lease-break-time seconds, after which the
// kernel takes the lease back. So a writer that has the file open keeps us out,
// and a writer that opens it while we hold it waits and then sees our result.
//
// Leases need the file's owner (or CAP_LEASE) and a file system that grants them:
// network shares and FUSE mounts refuse, and a lease there would not keep out a
// writer on another machine anyway. There the file is opened without one and
// `leased()` is false; callers then must not trust that nobody writes meanwhile.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace ve::platform {

class HeldFile {
 public:
  struct Refusal {
    bool busy = false;  // another opener has the file; trying again later may succeed
    std::string text;   // for anything else: the system's description and " (os error N)"
    int code = 0;       // the system's error code of a failed open (errno), else 0
  };

  // Opens the file (for reading and writing when `writable`) and takes the lease.
  static std::expected<HeldFile, Refusal> open(const std::filesystem::path& path, bool writable);
  // The same, trying again every `step` while the file is busy, for at most `patience`.
  static std::expected<HeldFile, Refusal> open_when_free(
      const std::filesystem::path& path, bool writable, std::chrono::milliseconds patience,
      std::chrono::milliseconds step = std::chrono::milliseconds(20));

  HeldFile(HeldFile&& other) noexcept;
  HeldFile& operator=(HeldFile&&) = delete;
  HeldFile(const HeldFile&) = delete;
  ~HeldFile();  // lease released, file closed

  bool leased() const { return leased_; }
  // The lease still keeps others out. An opener that came meanwhile waits, but
  // only for lease-break-time counted from its open, so once we have held the
  // lease for about that long it may be in. Always true without a lease, since
  // nothing can be known then.
  bool still_exclusive() const;

  // Every byte, from the start; else the errno of the failed read, or EFBIG once
  // more than `limit` bytes are found, so that a huge file costs no more than that.
  std::expected<std::string, int> read_all(std::size_t limit) const;
  // Writes `bytes` at `offset` and flushes them to the disk.
  std::expected<void, std::string> write_at(off_t offset, std::string_view bytes) const;
  // Cuts the file to `size` and flushes that, but only while it still holds
  // `expected_size` bytes: a writer that added bytes meanwhile keeps them.
  // False when the file had grown.
  std::expected<bool, std::string> cut_to(off_t size, off_t expected_size) const;

  struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
  };
  // Which file this is, and its size now; else the errno of the failed look.
  std::expected<Identity, int> identity() const;

 private:
  HeldFile(int fd, bool leased) : fd_(fd), leased_(leased), since_(std::chrono::steady_clock::now()) {}
  int fd_ = -1;
  bool leased_ = false;
  std::chrono::steady_clock::time_point since_;
};

}  // namespace ve::platform
