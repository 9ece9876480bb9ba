// Where the PrimeRx poll loop, its passes and the PrimeRx commands write their
// lines, each written only while the pharmacy's verbose flag was on when read.
#pragma once
#include <string_view>

#include "src/platform/log.hpp"

namespace ve::prime_rx {

inline constexpr std::string_view kPollerTarget = "vazazovid_urirudav_uri::prime_rx::poller";

class PollLog {
 public:
  explicit PollLog(bool verbose) : verbose_(verbose) {}
  bool verbose() const { return verbose_; }
  void info(std::string_view message) const {
    if (verbose_) log::info(kPollerTarget, message);
  }
  void error(std::string_view message) const {
    if (verbose_) log::error(kPollerTarget, message);
  }

 private:
  bool verbose_;
};

}  // namespace ve::prime_rx
