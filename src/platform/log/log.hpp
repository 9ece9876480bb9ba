// The one logging entry point for all code. A target names the module a line comes
// from, written in full: "vazazovid_urirudav_uri::watcher::watcher".
#pragma once
#include <string>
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

// Background work of the pharmacy integrations logs only while the pharmacy's
// verbose flag is on, error lines included; this carries the flag and the target
// so each step does not test the flag itself. Lines that carry outside text can
// be passed through `clean` first, so that nothing in them starts a line of its own.
class VerboseLog {
 public:
  using Clean = std::string (*)(std::string_view line);
  VerboseLog(std::string_view target, bool verbose, Clean clean = nullptr)
      : target_(target), verbose_(verbose), clean_(clean) {}

  bool verbose() const { return verbose_; }
  void info(std::string_view line) const { write(Level::Info, line); }
  void warn(std::string_view line) const { write(Level::Warn, line); }
  void error(std::string_view line) const { write(Level::Error, line); }
  void write(Level level, std::string_view line) const {
    if (!verbose_) return;
    if (clean_)
      log::write(level, target_, clean_(line));
    else
      log::write(level, target_, line);
  }

 private:
  std::string_view target_;
  bool verbose_;
  Clean clean_;
};

}  // namespace ve::log
