// Files made for one use in the folder of temporary files: created under a fresh
// random name, exclusively (an existing file is never opened), readable by the
// user alone, and gone once their owner is done with them.
#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace ve::platform {

// $TMPDIR when set and not empty, else /tmp; read anew on every call.
std::filesystem::path temp_dir();

class TempFile {
 public:
  // Draws the random part of a name: six characters of A-Z, a-z and 0-9.
  using NameDraw = std::function<std::string()>;

  // prefix + six random characters + suffix in `folder`, mode 0600, open for
  // writing. A name that is taken draws the next; after 65,536 taken names, or at
  // any other failure, the error reads "<what failed> at path \"<path>\"".
  static std::expected<TempFile, std::string> create(const std::filesystem::path& folder, std::string_view prefix,
                                                     std::string_view suffix, const NameDraw& draw = {});

  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&&) = delete;
  // Removes the file (a failure is ignored), then closes it.
  ~TempFile();

  const std::filesystem::path& path() const { return path_; }

  // Every byte, or the error "<os error> at path \"<path>\"".
  std::expected<void, std::string> write_all(std::span<const std::uint8_t> bytes);

 private:
  TempFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}

  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace ve::platform
