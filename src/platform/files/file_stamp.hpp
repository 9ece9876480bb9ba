// A file's size and modification time: two equal stamps taken a while apart say a
// writer has (most likely) finished with it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>

namespace ve::platform {

struct FileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type mtime{};
  bool operator==(const FileStamp&) const = default;
};

// Nothing when the file is not there or cannot be looked at.
std::optional<FileStamp> file_stamp(const std::filesystem::path& file);

}  // namespace ve::platform
