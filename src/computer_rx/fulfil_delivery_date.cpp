/*
 * Turns a courier answer into a delivery date text by picking one status entry, parsing its date
 * strictly and printing it in another layout. get_delivery_date_time finds the entry;
 * parse_courier_date walks its text with a Cursor and fills a LocalDateTime, which in_range must
 * accept before format_delivery_date prints it. No step converts between time zones, so the date
 * and time printed are the ones the courier sent. A failure comes back as an empty string, with
 * its reason going to the log.
 */
#include "src/computer_rx/fulfil_delivery_date.hpp"

#include <chrono>
#include <expected>

#include <fmt/format.h>

#include "src/computer_rx/poll_log.hpp"

namespace ve::computer_rx {
namespace {

struct LocalDateTime {
  int year = 0;
  unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Reads left to right and never steps back. A failed literal or take leaves the position where it
// was, but digits keeps what it consumed before its error, so a failed read cannot simply be tried
// again from the same place.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  // Exactly `width` digits.
  std::expected<unsigned, std::string> digits(std::size_t width) {
    unsigned value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      if (at_end()) return std::unexpected(std::string("premature end of input"));
      const char c = text_[pos_];
      if (c < '0' || c > '9') return std::unexpected(std::string("input contains invalid characters"));
      value = value * 10 + static_cast<unsigned>(c - '0');
      ++pos_;
    }
    return value;
  }
  std::expected<void, std::string> literal(char expected) {
    if (at_end()) return std::unexpected(std::string("premature end of input"));
    if (text_[pos_] != expected) return std::unexpected(std::string("input contains invalid characters"));
    ++pos_;
    return {};
  }
  bool take(char c) {
    if (at_end() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  bool at_end() const { return pos_ >= text_.size(); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// An empty result means the value is acceptable. ok() checks the day against the month and the
// leap year, so 2025-02-29 fails although its digits fit the pattern. A second of 60 is refused
// too.
std::string in_range(const LocalDateTime& t) {
  const std::chrono::year_month_day date{std::chrono::year(t.year), std::chrono::month(t.month),
                                         std::chrono::day(t.day)};
  if (!date.ok() || t.hour > 23 || t.minute > 59 || t.second > 59) return "input is out of range";
  return {};
}

// "%Y-%m-%dT%H:%M:%S%.f" and nothing after it; the error says what did not fit.
std::expected<LocalDateTime, std::string> parse_courier_date(std::string_view text) {
  Cursor in(text);
  LocalDateTime t;
  std::expected<void, std::string> step;
  // The first error stays in `step` and turns the later calls into no-ops. That lets the format
  // below read as a flat list, and the message reported belongs to the first mismatch.
  auto field = [&](unsigned& out, std::size_t width) {
    if (!step) return;
    auto value = in.digits(width);
    if (!value)
      step = std::unexpected(value.error());
    else
      out = *value;
  };
  auto separator = [&](char c) {
    if (step) step = in.literal(c);
  };
  unsigned year = 0;
  field(year, 4);
  separator('-');
  field(t.month, 2);
  separator('-');
  field(t.day, 2);
  separator('T');
  field(t.hour, 2);
  separator(':');
  field(t.minute, 2);
  separator(':');
  field(t.second, 2);
  if (!step) return std::unexpected(step.error());
  // The fraction is checked but not kept, so "09.999" still gives second 9. A lone "." is an
  // error. A failed digits(1) does not move past the offending character, so the Z of "09.5Z" is
  // still there to be refused as trailing input.
  if (in.take('.')) {
    unsigned fraction_digits = 0;
    while (!in.at_end() && in.digits(1)) ++fraction_digits;
    if (fraction_digits == 0)
      return std::unexpected(std::string(in.at_end() ? "premature end of input" : "input contains invalid characters"));
  }
  if (!in.at_end()) return std::unexpected(std::string("trailing input"));
  t.year = static_cast<int>(year);
  if (auto bad = in_range(t); !bad.empty()) return std::unexpected(bad);
  return t;
}

std::string format_delivery_date(const LocalDateTime& when, bool with_time) {
  std::string date = fmt::format("{:02}/{:02}/{:04}", when.month, when.day, when.year);
  if (!with_time) return date;
  // Hours 0 and 12 both leave remainder 0 and must show as 12: 0 gives 12 AM, 12 gives 12 PM, 14
  // gives 2 PM.
  const unsigned hour12 = when.hour % 12 == 0 ? 12 : when.hour % 12;
  return fmt::format("{} {}:{:02} {}", date, hour12, when.minute, when.hour < 12 ? "AM" : "PM");
}

}  // namespace

std::string get_delivery_date_time(const poller::OrderStatusResponse& answer, bool verbose, bool with_time) {
  const log::VerboseLog log(kPollerTarget, verbose);
  log.info(
      fmt::format("get_delivery_date_time: searching for 'Delivered' status update | tracking_number={} | "
                  "with_time={}",
                  answer.tracking_number, with_time));
  const poller::StatusUpdate* delivered = nullptr;
  for (const auto& update : answer.status_updates) {
    if (update.description == "Delivered") {
      delivered = &update;
      break;
    }
  }
  if (!delivered) {
    log.warn("get_delivery_date_time: no 'Delivered' status update found | tracking_number=" + answer.tracking_number);
    return {};
  }
  log.info("get_delivery_date_time: found 'Delivered' status update | raw_date=" + delivered->date);
  auto when = parse_courier_date(delivered->date);
  if (!when) {
    log.error("get_delivery_date_time: failed to parse date | raw_date=" + delivered->date +
              " | error=" + when.error());
    return {};
  }
  std::string result = format_delivery_date(*when, with_time);
  log.info("get_delivery_date_time: formatted date | result=" + result);
  return result;
}

}  // namespace ve::computer_rx
