/*
 * Filters log lines and builds their text. passes weighs a line's level against the default limit,
 * or the tighter one for error-only modules, and matches targets with in_module. format_line joins
 * time stamp, target, level and message; the message first goes through one_line, which shortens
 * it if needed and has append_escaped replace control characters. Nothing here holds state, so
 * threads can call these functions at the same time.
 */
#include "src/platform/log/log_line.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "src/platform/log/log_time.hpp"

namespace ve::log {

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Error:
      return "ERROR";
    case Level::Warn:
      return "WARN";
    case Level::Info:
      return "INFO";
    case Level::Debug:
      return "DEBUG";
    case Level::Trace:
      return "TRACE";
  }
  // Reached only by a value outside the enum. Without a default label, a compiler can warn when a
  // new level has no case.
  return "?";
}

bool in_module(std::string_view target, std::string_view module) {
  if (!target.starts_with(module)) return false;
  const std::string_view rest = target.substr(module.size());
  return rest.empty() || rest.starts_with("::");
}

bool passes(Level level, std::string_view target, const std::vector<std::string>& error_only_modules) {
  const bool error_only =
      std::ranges::any_of(error_only_modules, [&](const std::string& m) { return in_module(target, m); });
  // Error is 0 and Info is 2, so Debug (3) and Trace (4) are dropped whatever the target.
  return level <= (error_only ? Level::Error : Level::Info);
}

namespace {

// UTF-8 continuation bytes have the bit form 10xxxxxx.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

void append_escaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    // Look-ahead past the end reads as 0, so a sequence broken off there matches no pair or triple
    // below and is copied byte by byte.
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    const auto third = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0;
    if (u == '\n')
      out += "\\n";
    else if (u == '\r')
      out += "\\r";
    else if ((u < 0x20 && u != '\t') || u == 0x7F)
      out += fmt::format("\\u{:04x}", u);
    else if (u == 0xC2 && next >= 0x80 && next <= 0x9F) {  // C1 control, NEL among them
      out += fmt::format("\\u{:04x}", next);
      ++i;
    } else if (u == 0xE2 && next == 0x80 && (third == 0xA8 || third == 0xA9)) {  // U+2028, U+2029
      out += third == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += text[i];
    }
  }
}

}  // namespace

std::string one_line(std::string_view message) {
  std::string out;
  out.reserve(std::min(message.size(), kMaxMessageBytes) + 64);
  if (message.size() <= kMaxMessageBytes) {
    append_escaped(out, message);
    return out;
  }
  // Cut on character boundaries, so neither part ends in half a character.
  std::size_t head = kMaxMessageBytes / 4 * 3;
  while (head > 0 && continuation(message[head])) --head;
  // For 70000 ASCII bytes, head is 49152 and tail is 70000 - 16384 = 53616, so the marker reports
  // 4464 bytes cut. Sizes count input bytes; escaping comes afterwards and can make the result
  // longer.
  std::size_t tail = message.size() - kMaxMessageBytes / 4;
  while (tail < message.size() && continuation(message[tail])) ++tail;
  append_escaped(out, message.substr(0, head));
  out += fmt::format("[... {} bytes cut ...]", tail - head);
  append_escaped(out, message.substr(tail));
  return out;
}

std::string format_line(std::chrono::system_clock::time_point t, std::string_view target, Level level,
                        std::string_view message) {
  return fmt::format("{}[{}][{}] {}\n", line_stamp(t), target, level_name(level), one_line(message));
}

}  // namespace ve::log
