// The one logging entry point for all code. A target names the module a line comes
// from, written in full: "vazazovid_urirudav_uri::watcher::watcher".
#pragma once
#include <string_view>

namespace ve::log {

// Ordered from most to least severe; filters compare with <=.
enum class Level { Error, Warn, Info, Debug, Trace };

inline constexpr std::string_view crate = "vazazovid_urirudav_uri";

// Safe from any thread at any time. Until the writer is open (or after it is closed)
// lines go to standard error, so start-up failures are still seen.
void write(Level level, std::string_view target, std::string_view message);

inline void error(std::string_view target, std::string_view message) { write(Level::Error, target, message); }
inline void warn(std::string_view target, std::string_view message) { write(Level::Warn, target, message); }
inline void info(std::string_view target, std::string_view message) { write(Level::Info, target, message); }
inline void debug(std::string_view target, std::string_view message) { write(Level::Debug, target, message); }
inline void trace(std::string_view target, std::string_view message) { write(Level::Trace, target, message); }

}  // namespace ve::log
