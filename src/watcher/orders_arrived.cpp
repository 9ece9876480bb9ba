#include "src/watcher/orders_arrived.hpp"

#include <chrono>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ve::watcher {
namespace {

std::tm local_now() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

void tell_orders_arrived(platform::App& app, const ArrivalNotice& notice, std::size_t count,
                         const ShowNotification& notify, const log::VerboseLog& log) {
  const nlohmann::ordered_json payload = {
      {"newOrderCount", static_cast<std::uint64_t>(count)},
      {"timestamp", arrival_time(local_now())},
  };
  app.emit(notice.event, payload);
  if (count == 0) return;
  if (auto shown = notify(notice.title, new_orders_text(count)); !shown)
    log.error("Failed to show notification: " + shown.error());
}

std::string arrival_time(const std::tm& local) {
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02} {}", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900,
                     hour12, local.tm_min, local.tm_sec, local.tm_hour < 12 ? "AM" : "PM");
}

std::string new_orders_text(std::size_t count) {
  return count == 1 ? std::string("1 new order received") : fmt::format("{} new orders received", count);
}

}  // namespace ve::watcher
