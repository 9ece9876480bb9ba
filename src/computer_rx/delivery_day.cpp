/*
 * Turns the free text of a stored delivery date into a checked calendar day, or into a short error
 * text. date_part first isolates the date, then parse_delivery_day reads month, slash, day, slash
 * and year from one string_view that number and slash shorten as they go, so the calls must keep
 * that order. The first failure ends the parse.
 */
#include "src/computer_rx/delivery_day.hpp"

namespace ve::computer_rx {
namespace {

using namespace std::chrono;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Digits at the front of `text`, at most `max` of them; the sign of a year too.
std::expected<long, std::string> number(std::string_view& text, std::size_t max, bool signed_value) {
  // A sign is removed before the digits are counted, so a lone "-" ends as "premature end of
  // input".
  bool negative = false;
  if (signed_value && !text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // With max 2, "123/" yields 12 and leaves "3/", which slash then refuses.
  std::size_t n = 0;
  long value = 0;
  while (n < text.size() && n < max && text[n] >= '0' && text[n] <= '9') value = value * 10 + (text[n++] - '0');
  if (n == 0)
    return std::unexpected(std::string(text.empty() ? "premature end of input" : "input contains invalid characters"));
  text.remove_prefix(n);
  return negative ? -value : value;
}

std::expected<void, std::string> slash(std::string_view& text) {
  if (text.empty()) return std::unexpected(std::string("premature end of input"));
  if (text.front() != '/') return std::unexpected(std::string("input contains invalid characters"));
  text.remove_prefix(1);
  return {};
}

}  // namespace

std::string_view date_part(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  std::size_t end = 0;
  while (end < text.size() && !is_space(text[end])) ++end;
  return text.substr(0, end);
}

std::expected<year_month_day, std::string> parse_delivery_day(std::string_view delivery_date) {
  std::string_view text = date_part(delivery_date);
  auto m = number(text, 2, false);
  if (!m) return std::unexpected(m.error());
  if (auto s = slash(text); !s) return std::unexpected(s.error());
  auto d = number(text, 2, false);
  if (!d) return std::unexpected(d.error());
  if (auto s = slash(text); !s) return std::unexpected(s.error());
  auto y = number(text, 6, true);
  if (!y) return std::unexpected(y.error());
  // A seventh year digit is left over by number and ends up here.
  if (!text.empty()) return std::unexpected(std::string("trailing input"));
  // Must precede the cast below: std::chrono::year holds only -32767 to 32767, while six digits
  // reach 999999.
  if (*y < static_cast<int>(year::min()) || *y > static_cast<int>(year::max()))
    return std::unexpected(std::string("input is out of range"));
  const year_month_day date{year(static_cast<int>(*y)), month(static_cast<unsigned>(*m)),
                            day(static_cast<unsigned>(*d))};
  // Month and day were limited only to two digits until now; ok() refuses 13/01/2025 and
  // 02/30/2025.
  if (!date.ok()) return std::unexpected(std::string("input is out of range"));
  return date;
}

}  // namespace ve::computer_rx
