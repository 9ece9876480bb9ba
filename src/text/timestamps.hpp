// UTC times in the two RFC 3339 forms PioneerRx requests carry in "prx-timestamp"
// (the signature covers the text exactly as written); other records reuse them.
#pragma once
#include <chrono>
#include <string>

namespace ve::text {

// "2025-03-07T14:05:09+00:00" with as many fraction digits as the time needs: none,
// 3, 6 or 9. Never "Z".
std::string rfc3339_timestamp(std::chrono::system_clock::time_point time);

// "2025-03-04T15:06:07.482Z": always three fraction digits, then "Z".
std::string millisecond_timestamp(std::chrono::system_clock::time_point time);

}  // namespace ve::text
