// A file written from its start in pieces, through the replaceable file calls, so a
// test can give the writer a full disk. Failures carry the step and the system's
// error code, as the whole-file helpers' do.
#pragma once
#include <expected>
#include <filesystem>
#include <string_view>

#include "src/platform/files/whole_file.hpp"

namespace ve::platform {

class FileWriter {
 public:
  enum class Existing { empty, refuse };

  // Opens `file` for writing, mode 0666 less the umask, creating it when missing. A
  // file that exists is emptied, or (refuse) left as it is and the open fails with
  // EEXIST, so two writers can never both get the same name.
  static std::expected<FileWriter, FileFailure> create(const std::filesystem::path& file, Existing existing);

  FileWriter(FileWriter&& other) noexcept;
  FileWriter& operator=(FileWriter&&) = delete;
  FileWriter(const FileWriter&) = delete;
  ~FileWriter();  // closes the file unless close() did

  // Every byte; a short write is continued.
  std::expected<void, FileFailure> write(std::string_view bytes);
  // The bytes written so far reach the disk.
  std::expected<void, FileFailure> sync();
  // A failing close can mean the bytes never reached the file.
  std::expected<void, FileFailure> close();

 private:
  explicit FileWriter(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Creates `file` only when no file of that name exists, writes `bytes` and flushes
// them to the disk. An existing file fails at Open with EEXIST and stays as it was;
// a failure after the create removes the new file again.
std::expected<void, FileFailure> create_new_file(const std::filesystem::path& file, std::string_view bytes);

}  // namespace ve::platform
