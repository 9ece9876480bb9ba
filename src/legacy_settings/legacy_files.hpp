// Where the predecessors' files are and how the readers look at them.
#pragma once
#include <filesystem>
#include <optional>

namespace ve::legacy_settings {

// The user's roaming application-data folder, or none when the desktop gives no
// absolute folder (a relative one would resolve against the working folder).
std::optional<std::filesystem::path> roaming_folder();

// The file system gives metadata for the path; any failure counts as absent, and
// a folder counts as well as a file.
bool is_present(const std::filesystem::path& path);

}  // namespace ve::legacy_settings
