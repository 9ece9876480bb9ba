// The page's calls into the native side: a script message handler with reply.
#pragma once
#include <webkit2/webkit2.h>

#include "src/platform/shell.hpp"

namespace ve::platform::gtk {

// The page posts {cmd, args} to window.webkit.messageHandlers.bridge and gets back
// {ok: true, value} or {ok: false, error}.
void install_bridge(App& app, const ShellBuilder& builder, WebKitWebView* view);

}  // namespace ve::platform::gtk
