// The ComputerRx background work writes its log lines only when the pharmacy's
// verbose flag is set, error lines included; this carries the flag and the
// target so each step does not test the flag itself.
#pragma once
#include <string_view>

#include "src/platform/log.hpp"

namespace ve::computer_rx {

inline constexpr std::string_view kPollerTarget = "vazazovid_urirudav_uri::computer_rx::poller";
inline constexpr std::string_view kDatabaseTarget = "vazazovid_urirudav_uri::computer_rx::database";

class VerboseLog {
 public:
  VerboseLog(std::string_view target, bool verbose) : target_(target), verbose_(verbose) {}

  bool verbose() const { return verbose_; }
  void info(std::string_view line) const { write(log::Level::Info, line); }
  void warn(std::string_view line) const { write(log::Level::Warn, line); }
  void error(std::string_view line) const { write(log::Level::Error, line); }

 private:
  void write(log::Level level, std::string_view line) const {
    if (verbose_) log::write(level, target_, line);
  }
  std::string_view target_;
  bool verbose_;
};

}  // namespace ve::computer_rx
