// The end of a file that is only ever appended to a line at a time, looked at after
// a stop that may have come in the middle of an append.
#pragma once
#include <expected>
#include <filesystem>
#include <string_view>

#include "src/platform/files/whole_file.hpp"

namespace ve::platform {

// Whether `file` ends with `line` (its line feed included) as a line of its own.
// When it does not and its bytes after the last line feed are the start of `line`
// (with NUL bytes at their end, which a power cut can leave in place of bytes not
// yet on disk), those bytes are cut off and the cut made durable, so that no cut
// line is left to be read as one and `line` can be appended whole. A missing file
// does not hold it.
std::expected<bool, FileFailure> ends_with_line(const std::filesystem::path& file, std::string_view line);

}  // namespace ve::platform
