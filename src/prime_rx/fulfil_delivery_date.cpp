/*
 * Settles which date a delivered order is stored with. The first update whose description speaks
 * of delivery supplies the text, is_date_time decides whether that text can stand as written, and
 * the clock steps in otherwise. The checks read fixed positions through number_at, whose -1 for
 * missing or non-digit characters lies outside each range it is tested against, so one comparison
 * catches both malformed and impossible values.
 */
#include "src/prime_rx/fulfil_delivery_date.hpp"

#include <algorithm>

#include "src/text/timestamps.hpp"

namespace ve::prime_rx {
namespace {

// ASCII folding matches what full Unicode lower-casing would: no other code
// point lower-cases to a letter of "delivered".
bool mentions_delivered(std::string_view description) {
  std::string lower(description);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
  });
  return lower.find("delivered") != std::string::npos;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The `width` digits at `at`, or -1.
int number_at(std::string_view text, std::size_t at, std::size_t width) {
  if (at + width > text.size()) return -1;
  int n = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    if (!is_digit(text[i])) return -1;
    n = n * 10 + (text[i] - '0');
  }
  return n;
}

bool in_range(int n, int low, int high) { return n >= low && n <= high; }

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month indexes the table, so it must be 1 to 12. February of 2024 gives 29, that of 1900
  // gives 28.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool is_offset(std::string_view rest) {
  if (rest.empty() || rest == "Z") return true;
  return rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') && rest[3] == ':' &&
         in_range(number_at(rest, 1, 2), 0, 23) && in_range(number_at(rest, 4, 2), 0, 59);
}

}  // namespace

bool is_date_time(std::string_view text) {
  // 0123456789012345678
  // YYYY-MM-DDTHH:MM:SS
  if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
    return false;
  const int year = number_at(text, 0, 4), month = number_at(text, 5, 2), day = number_at(text, 8, 2);
  // The month is tested before days_in_month is called, so a month of -1 or 13 never reaches its
  // table.
  if (year < 0 || !in_range(month, 1, 12) || !in_range(day, 1, days_in_month(year, month))) return false;
  if (!in_range(number_at(text, 11, 2), 0, 23) || !in_range(number_at(text, 14, 2), 0, 59) ||
      !in_range(number_at(text, 17, 2), 0, 59))
    return false;
  std::size_t at = 19;
  if (at < text.size() && text[at] == '.') {
    // In "2025-03-04T15:20:11.250Z" `first` is 20 and the digits end at 23, leaving "Z" for
    // is_offset; a point without digits is refused.
    const std::size_t first = ++at;
    while (at < text.size() && is_digit(text[at])) ++at;
    if (at == first) return false;
  }
  return is_offset(text.substr(at));
}

DeliveryDate delivery_date(const std::vector<poller::StatusUpdate>& updates,
                           std::chrono::system_clock::time_point now) {
  const auto found = std::find_if(updates.begin(), updates.end(),
                                  [](const poller::StatusUpdate& u) { return mentions_delivered(u.description); });
  DeliveryDate fallback{text::rfc3339_timestamp(now), "current time (fallback)", std::nullopt};
  if (found == updates.end()) return fallback;
  if (is_date_time(found->date)) return {found->date, "status update", std::nullopt};
  // Set only when an update matched, so the caller can tell unusable text from no matching update.
  fallback.refused = found->date;
  return fallback;
}

}  // namespace ve::prime_rx
