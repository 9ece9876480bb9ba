// How a folder watcher tells that a run of its import ended: the page hears the
// system's event with the number of new orders and the local time of the run, and
// when there were any, a desktop notification counts them.
#pragma once
#include <cstddef>
#include <ctime>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "src/platform/log/log.hpp"
#include "src/platform/shell.hpp"

namespace ve::watcher {

// The desktop's notifications in the program; tests give their own.
using ShowNotification = std::function<std::expected<void, std::string>(std::string_view title, std::string_view body)>;

// What one system calls the page's event and its notification.
struct ArrivalNotice {
  std::string_view event;
  std::string_view title;
};

// Emits {"newOrderCount", "timestamp"} as `notice.event`; a notification that
// cannot be shown is logged.
void tell_orders_arrived(platform::App& app, const ArrivalNotice& notice, std::size_t count,
                         const ShowNotification& notify, const log::VerboseLog& log);

// "03/07/2025 02:05:09 PM", whatever the process locale.
std::string arrival_time(const std::tm& local);

// "1 new order received", "3 new orders received"
std::string new_orders_text(std::size_t count);

}  // namespace ve::watcher
