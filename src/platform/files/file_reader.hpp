// A file read from its start in pieces, through the replaceable file calls, so a
// test can give the reader a failing disk. Failures carry the step and the system's
// error code, as the whole-file helpers' do.
#pragma once
#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>

#include "src/platform/files/whole_file.hpp"

namespace ve::platform {

class FileReader {
 public:
  // A folder opens on this system but fails every read; it is refused here, at
  // Open with EISDIR.
  static std::expected<FileReader, FileFailure> open(const std::filesystem::path& file);

  FileReader(FileReader&& other) noexcept;
  FileReader& operator=(FileReader&&) = delete;
  FileReader(const FileReader&) = delete;
  ~FileReader();

  // The next bytes, at most as many as `buffer` holds; none at the end of the file.
  std::expected<std::size_t, FileFailure> read(std::span<char> buffer);

 private:
  explicit FileReader(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace ve::platform
