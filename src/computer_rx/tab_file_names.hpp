// File names as the ComputerRx pharmacy system means them. It runs on Windows,
// where names match whatever their letter case: it writes "LORD.TXT" and reads
// "LORD.txt" as one file. Here the folder is searched for a name that matches
// ignoring ASCII case, so every reader and writer of a lookup file finds the same
// one.
#pragma once
#include <filesystem>
#include <string_view>

namespace ve::computer_rx {

bool same_name_ignoring_ascii_case(std::string_view a, std::string_view b);

// `folder` + "/" + `name` when that exists or nothing in the folder matches;
// otherwise the folder's entry that matches ignoring case (the first by name when
// several do).
std::filesystem::path resolve_in_folder(std::string_view folder, std::string_view name);

// A name whose extension (after its last dot, not a leading one) is "tab" in any
// letter case. Only the name counts, so a folder can match too.
bool is_tab_file_path(const std::filesystem::path& path);

}  // namespace ve::computer_rx
