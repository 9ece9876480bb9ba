/*
 * Reports the end of an import run to the page and the desktop, and builds the texts for both. The
 * event goes out first, even for a count of 0, so a notification that fails takes nothing from the
 * page.
 */
#include "src/watcher/orders_arrived.hpp"

#include <chrono>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "src/text/local_clock.hpp"

namespace ve::watcher {

void tell_orders_arrived(platform::App& app, const ArrivalNotice& notice, std::size_t count,
                         const ShowNotification& notify, const log::VerboseLog& log) {
  // ordered_json keeps the keys in the order written here.
  const nlohmann::ordered_json payload = {
      {"newOrderCount", static_cast<std::uint64_t>(count)},
      {"timestamp", arrival_time(text::local_time(std::chrono::system_clock::now()))},
  };
  app.emit(notice.event, payload);
  if (count == 0) return;
  if (auto shown = notify(notice.title, new_orders_text(count)); !shown)
    log.error("Failed to show notification: " + shown.error());
}

std::string arrival_time(const std::tm& local) {
  // tm_mon counts from 0 and tm_year from 1900: 2 and 125 give "03" and "2025".
  return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02} {}", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900,
                     text::hour_of_12(local), local.tm_min, local.tm_sec, text::am_pm(local));
}

std::string new_orders_text(std::size_t count) {
  return count == 1 ? std::string("1 new order received") : fmt::format("{} new orders received", count);
}

}  // namespace ve::watcher
