/*
 * Makes files that are removed when the object holding them is destroyed. Creation draws names
 * until the system accepts one as new, and the path and descriptor then belong to one TempFile.
 * Writing goes through that descriptor, and a descriptor of -1 marks an object that no longer owns
 * a file.
 */
#include "src/platform/files/temp_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <utility>

#include "src/platform/os_error.hpp"

namespace ve::platform {
namespace {

namespace fs = std::filesystem;

// Bounds the loop in create(), so a draw that keeps giving taken names ends in an error.
constexpr unsigned kMaxNames = 65536;

std::string random_name_part() {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // One engine per thread needs no lock. Two threads drawing the same name do no harm, because the
  // exclusive open lets only one of them have it.
  thread_local std::mt19937 engine{std::random_device{}()};
  // Both bounds are inclusive, hence the minus one: indexes run from 0 to 61.
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string part(6, ' ');
  for (char& c : part) c = kAlphabet[pick(engine)];
  return part;
}

// The path in double quotes, with a backslash before each backslash and quote in it.
std::string quoted(const fs::path& path) {
  std::string out = "\"";
  for (char c : path.string()) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string at_path(std::string_view what, const fs::path& path) {
  return std::string(what) + " at path " + quoted(path);
}

}  // namespace

fs::path temp_dir() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? fs::path(dir) : fs::path("/tmp");
}

std::expected<TempFile, std::string> TempFile::create(const fs::path& folder, std::string_view prefix,
                                                      std::string_view suffix, const NameDraw& draw) {
  for (unsigned attempt = 0; attempt < kMaxNames; ++attempt) {
    fs::path path = folder / (std::string(prefix) + (draw ? draw() : random_name_part()) + std::string(suffix));
    // O_EXCL makes the check and the creation one step, so nobody can slip a file or link in
    // between.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return TempFile(std::move(path), fd);
    // Only a taken name is worth another draw; any other error ends the search at once.
    if (errno == EEXIST) continue;
    return std::unexpected(at_path(os_error_text(errno), path));
  }
  return std::unexpected(at_path("too many temporary files exist", folder));
}

// Without the -1, the moved-from object's destructor would unlink the file its new owner still
// uses.
TempFile::TempFile(TempFile&& other) noexcept : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

TempFile::~TempFile() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
}

std::expected<void, std::string> TempFile::write_all(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::unexpected(at_path(os_error_text(n < 0 ? errno : EIO), path_));
    // A write may take only part of the bytes; the rest goes round again.
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace ve::platform
