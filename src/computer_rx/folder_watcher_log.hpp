// How the ComputerRx intake (order files, import, folder watcher) writes its log
// lines: one target for log::VerboseLog, and paths in their quoted form.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "src/platform/log/log.hpp"

namespace ve::computer_rx {

inline constexpr std::string_view kWatcherTarget = "vazazovid_urirudav_uri::computer_rx::watcher";

// In double quotes, backslashes and quotes escaped: "C:\\in\\a.tab".
std::string quoted_path(const std::filesystem::path& path);
// ["a.tab", "b.tab"]
std::string quoted_paths(const std::vector<std::filesystem::path>& paths);

}  // namespace ve::computer_rx
