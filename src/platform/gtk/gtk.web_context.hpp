// The web context of the page: the app:// scheme serving the embedded files,
// WebDriver automation (test builds only), the rule that keeps the view on the
// app's own pages, and the settings that keep it off the network.
#pragma once
#include <webkit2/webkit2.h>

#include <string_view>

#include "src/platform/shell.hpp"

namespace ve::platform::gtk {

inline constexpr std::string_view page_scheme = "app";
inline constexpr std::string_view page_origin = "app://main";

WebKitWebContext* shared_web_context(App& app, bool automation);
void keep_view_on_own_pages(WebKitWebView* view);
// The page reaches the network only through the shell: preconnect, which the content
// security policy leaves alone, is off.
void keep_settings_off_the_network(WebKitSettings* settings);
bool is_own_page(const char* uri);

}  // namespace ve::platform::gtk
