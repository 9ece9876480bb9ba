// Showing a desktop notification, for the backend's folder watchers and the
// page's notification service alike.
#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace ve::platform {

// Blocks on the desktop bus: call from a task. Fails with the desktop's text,
// e.g. when no notification daemon runs.
std::expected<void, std::string> show_notification(std::string_view title, std::string_view body);

}  // namespace ve::platform
