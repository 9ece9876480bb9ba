// Replacing a file so that readers and crashes only ever see the old content or
// the new, never part of it.
#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace ve::platform {

// Writes the content to a new file beside the target, flushes it to the disk and
// renames it over the target (creating the folder when missing). On failure the
// target is untouched, the temporary file is gone and the error names the path.
std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target, std::string_view content);

// Makes a change of names in the folder (a rename, a removal) reach the disk, so
// that a crash cannot bring the old name back.
void sync_folder(const std::filesystem::path& folder);

}  // namespace ve::platform
