/*
 * Takes size and time in two separate queries, each with its own error code, so that neither
 * success hides the other's failure.
 */
#include "src/platform/files/file_stamp.hpp"

namespace ve::platform {

std::optional<FileStamp> file_stamp(const std::filesystem::path& file) {
  std::error_code size_ec, time_ec;
  FileStamp stamp{std::filesystem::file_size(file, size_ec), std::filesystem::last_write_time(file, time_ec)};
  if (size_ec || time_ec) return std::nullopt;
  return stamp;
}

}  // namespace ve::platform
