/*
 * Reads the arguments from Linux's /proc/self/cmdline, so callers need no argc or argv; has_switch
 * reads them anew on each call and accepts only an exact match.
 */
#include "src/platform/command_line.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace ve::platform {

std::vector<std::string> command_line_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  size_t start = 0;
  while (start < raw.size()) {
    size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    args.push_back(raw.substr(start, end - start));
    // Steps past the closing NUL; two in a row yield an empty argument, which is kept.
    start = end + 1;
  }
  if (!args.empty()) args.erase(args.begin());
  return args;
}

bool has_switch(std::string_view name) {
  auto args = command_line_arguments();
  return std::find(args.begin(), args.end(), name) != args.end();
}

}  // namespace ve::platform
