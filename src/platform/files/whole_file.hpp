// Whole files read in one call, bytes appended all or not at all and files removed,
// through the replaceable file calls. Failures carry the step and the system's error code, so
// each caller words them as its own texts require.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

namespace ve::platform {

struct FileFailure {
  enum class Step { Open, Read, Write };
  Step step;
  int code;  // errno
};

// A file longer than `limit` fails at Read with EFBIG once the read passes it, so
// no more than that is ever held.
std::expected<std::string, FileFailure> read_whole_file(const std::filesystem::path& file,
                                                        std::size_t limit = std::numeric_limits<std::size_t>::max());

// Where an appended piece sits: the file's length before and after it.
struct AppendedBytes {
  off_t before;
  off_t after;
};

// Appends `bytes` to `file`, creating it (mode 0666 less the umask) when missing.
// The bytes are on disk when it returns; a write cut short, or a sync or close that
// fails, cuts the file back to its old length.
std::expected<AppendedBytes, FileFailure> append_to_file(const std::filesystem::path& file, std::string_view bytes);

// Cuts the file back to its length before the piece, unless it has changed since.
void take_back(const std::filesystem::path& file, const AppendedBytes& piece);

// Removes one file, never a folder; a missing file fails with ENOENT.
std::expected<void, int> remove_file(const std::filesystem::path& file);

}  // namespace ve::platform
