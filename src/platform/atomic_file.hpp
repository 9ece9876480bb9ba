// Replacing a file so that readers and crashes only ever see the old content or
// the new, never part of it.
#pragma once
#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace ve::platform {

// How bytes reach the temporary file; tests swap it to fail part-way.
using WriteFn = std::function<ssize_t(int fd, const void* data, size_t size)>;

// Writes the content to a new file beside the target, flushes it to the disk and
// renames it over the target (creating the folder when missing). On failure the
// target is untouched, the temporary file is gone and the error names the path.
std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target, std::string_view content,
                                                       const WriteFn& write = {});

}  // namespace ve::platform
