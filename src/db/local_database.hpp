// How the backend reaches the local order database that the page's SQL service
// creates and migrates at start-up: the file in the application's data folder,
// named by a URL, "sqlite:{path}" to read and write or "sqlite:{path}?mode=ro" to
// read only. Each unit of work (a command call, a pass, a watcher's life) opens a
// connection of its own and drops it when done; the backend never creates the file.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "src/platform/shell.hpp"
#include "src/sqlite/sqlite.hpp"

namespace ve::db {

inline constexpr std::string_view local_database_file = "verudoraz-evoruduz.db";

// "sqlite:" and the file in `data_folder`, the path as written, unescaped.
std::string database_url(const std::filesystem::path& data_folder);
// The URL of the file in this application's data folder.
std::string get_database_url(const platform::App& app);
std::string read_only_url(std::string_view url);

// A connection on a URL of the two forms; a missing file is an error, and any
// other URL is refused.
sqlite::Result<sqlite::Connection> open_database(std::string_view url);

}  // namespace ve::db
