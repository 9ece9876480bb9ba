// A fixed clock for the log writer tests, beside the shared file helpers.
#pragma once
#include <chrono>

#include "tests/support/files.hpp"

namespace ve::log::test {

using ve::testing::read_text;
using ve::testing::TempFolder;
using ve::testing::write_text;

// 2026-01-05 14:03:07.900 UTC; the fraction shows seconds are cut, not rounded.
inline std::chrono::system_clock::time_point fixed_time() {
  using namespace std::chrono;
  return sys_days{2026y / January / 5} + 14h + 3min + 7s + 900ms;
}

}  // namespace ve::log::test
