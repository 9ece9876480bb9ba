// The courier settings a pass of a pharmacy system's poll loop starts from, read
// afresh for every pass so that a change made on the page counts from the next one.
#pragma once
#include <optional>
#include <string_view>

#include "src/platform/log/log.hpp"
#include "src/platform/shell.hpp"
#include "src/settings/settings_readers.hpp"

namespace ve::poller {

// None when the pass is to be skipped, and why logged with `system` ("PrimeRX"):
// not configured at info, any other failure at error.
std::optional<settings::CourierSettings> read_pass_courier(const platform::App& app, std::string_view system,
                                                           const log::VerboseLog& log);

}  // namespace ve::poller
