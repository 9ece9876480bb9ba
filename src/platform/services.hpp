// The shell services started in order at start-up; each one's start lives here,
// its use with the code that calls it.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "src/platform/desktop/single_instance.hpp"
#include "src/platform/log/log_writer.hpp"
#include "src/platform/shell.hpp"

namespace ve::platform {

// A service whose start sets nothing: its work begins when it is first used.
std::unique_ptr<Service> make_stateless_service(std::string name);

// The log target of every line the page writes.
inline constexpr std::string_view kPageLogTarget = "vazazovid_urirudav_uri::page";

// Opens the log files; a launch that will hand over to a running instance
// opens them without rotating (that instance is still writing them). As the
// page's "log" service it writes the page's lines, levels 1 (Trace) to 5 (Error),
// each on one line under kPageLogTarget.
std::unique_ptr<PageService> make_log_writer_service(log::LogWriterConfig config, std::shared_ptr<InstanceLock> lock);

// Desktop notifications; without a notification daemon the program runs on
// and says so once. As the page's "notification" service it shows what the
// page asks and grants permission; the other commands are not supported.
std::unique_ptr<PageService> make_notification_service(std::string app_name);

// The running instance listens for later launches; a later launch hands its
// arguments over and asks the shell to end with status 0.
using SecondLaunchHandler = std::function<void(App&, const SecondLaunch&)>;
std::unique_ptr<Service> make_single_instance_service(std::shared_ptr<InstanceLock> lock,
                                                      SecondLaunchHandler on_second_launch);

}  // namespace ve::platform
