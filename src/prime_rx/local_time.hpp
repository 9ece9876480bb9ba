// The machine's local wall-clock time in the two forms the PrimeRx import writes.
#pragma once
#include <chrono>
#include <string>

namespace ve::prime_rx {

// "2025-03-07 14:05:09": an order's creation date.
std::string local_date_time(std::chrono::system_clock::time_point t);
// "2025-03-07_14-05-09": an archive copy's name.
std::string local_file_stamp(std::chrono::system_clock::time_point t);

}  // namespace ve::prime_rx
