// The background poller of the "PioneerApi" pharmacy type: every five minutes it
// asks the courier about each open shipment and closes the delivered ones of the
// PioneerRx and Liberty adapters. A shipment the PioneerRx API adapter made is
// closed only once PioneerRx has taken its proof of delivery, so a failed post is
// tried again at the next pass. It reports through log lines only, and only when
// verbose logging was on at its start.
#pragma once
#include <chrono>

#include "src/platform/shell.hpp"
#include "src/poller/poll_loop.hpp"

namespace ve::pioneer_api {

inline constexpr std::chrono::seconds kPioneerPollInterval{300};
inline constexpr std::string_view kPollerLogTarget = "vazazovid_urirudav_uri::pioneer_api::poller";

// The worker's loop for "PioneerApi": a pass every kPioneerPollInterval, the first
// one interval after the start, until the control says stop.
void run_pioneer_poller(platform::AppHandle app, const poller::LoopControl& control);
void run_pioneer_poll_loop(platform::AppHandle app, const poller::LoopControl& control, std::chrono::seconds interval);

// One pass; every failure is logged, none ends the loop.
void run_pioneer_tick(const platform::App& app, bool verbose);

}  // namespace ve::pioneer_api
