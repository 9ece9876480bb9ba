// The page's URL opener, "plugin:opener|...": a URL inside the opener's scope
// goes to the desktop's default handler for its scheme.
//   open_url {url}          -> null once handed over; "Not allowed to open url <url>" outside the scope
//   reveal_item_in_dir      -> rejected: the page never shows local files
#pragma once
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "config/access_list.hpp"
#include "src/platform/shell.hpp"

namespace ve::platform {

using UrlLauncher = std::function<std::expected<void, std::string>(const std::string& url)>;

// The desktop's default application for the URL's scheme (GIO); may block briefly.
std::expected<void, std::string> launch_default_handler(const std::string& url);

std::unique_ptr<PageService> make_opener_service(config::Scope scope, UrlLauncher launch = launch_default_handler);

}  // namespace ve::platform
