// Log text as a test compares it: every line without its "[date][time]" stamp.
#pragma once
#include <string>

namespace ve::testing {

inline std::string unstamped(const std::string& text) {
  constexpr std::size_t kStamp = sizeof("[2026-01-05][14:03:07]") - 1;
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    out += text.substr(at + kStamp, end == std::string::npos ? end : end - at - kStamp + 1);
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

}  // namespace ve::testing
