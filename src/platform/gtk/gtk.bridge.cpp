#include "src/platform/gtk/gtk.bridge.hpp"

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "src/platform/gtk/gtk.ui_thread.hpp"
#include "src/platform/gtk/gtk.web_context.hpp"

namespace ve::platform::gtk {
namespace {

struct BridgeContext {
  App* app;
  const ShellBuilder* builder;
  WebKitWebView* view;
};

// An answer on its way to the page. Unsent, dropping it drops the reply, and WebKit
// answers the call with undefined.
struct Answer {
  WebKitScriptMessageReply* reply;
  std::string text;
  ~Answer() { webkit_script_message_reply_unref(reply); }
};

// The answer goes back as the reply's error message, which is plain text: no
// JavaScript value is made on this side. WebKitGTK 2.50 corrupts this process's heap
// (in a few hundred answers of some kilobytes) when a reply's value comes from any
// JavaScript context but the one WebKit handed the call in with, and WebKit drops that
// one after ten idle seconds, while an answer may take longer. The page reads the
// answer from the rejection.
void send_on_ui(std::unique_ptr<Answer> answer) {
  webkit_script_message_reply_return_error_message(answer->reply, answer->text.c_str());
}

class ScriptReply : public Reply {
 public:
  explicit ScriptReply(WebKitScriptMessageReply* reply) : reply_(webkit_script_message_reply_ref(reply)) {}
  ~ScriptReply() override {
    if (reply_) deliver(false, nlohmann::json("the call ended without an answer").dump());
  }
  void resolve(std::string json) override { deliver(true, std::move(json)); }
  void reject(std::string json) override { deliver(false, std::move(json)); }

 private:
  void deliver(bool ok, std::string json) {
    if (!reply_) return;
    // Handed over as text for the page to parse: a value built here reaches the page
    // with its object keys reordered, and a row's columns must keep their order.
    std::string text = std::string("{\"ok\":") + (ok ? "true,\"value\":" : "false,\"error\":") + json + "}";
    auto* answer = new Answer{std::exchange(reply_, nullptr), std::move(text)};
    invoke_on_ui([answer] { send_on_ui(std::unique_ptr<Answer>(answer)); });
  }

  WebKitScriptMessageReply* reply_;
};

// A property's text: empty when it is absent (undefined or null), none when it is
// anything but a string.
std::optional<std::string> text_of(JSCValue* object, const char* property) {
  JSCValue* v = jsc_value_object_get_property(object, property);
  std::optional<std::string> out;
  if (jsc_value_is_undefined(v) || jsc_value_is_null(v)) {
    out = "";
  } else if (jsc_value_is_string(v)) {
    char* s = jsc_value_to_string(v);
    out = s;
    g_free(s);
  }
  g_object_unref(v);
  return out;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto* bridge = static_cast<BridgeContext*>(data);
  auto answer = std::make_unique<ScriptReply>(reply);
  // Only the app's own page may call in; anything else is refused whatever it asks.
  if (!is_own_page(webkit_web_view_get_uri(bridge->view))) {
    answer->reject(nlohmann::json("calls are accepted only from the application's own page").dump());
    return TRUE;
  }
  if (!jsc_value_is_object(message)) {
    answer->reject(nlohmann::json("a call must be an object with cmd and args").dump());
    return TRUE;
  }
  std::string name = text_of(message, "cmd").value_or("");
  // The arguments come as the JSON text the page wrote: a value handed across the
  // message handler is rebuilt in this process element by element, which for a
  // label's bytes costs tens of milliseconds.
  auto args = text_of(message, "args");
  if (!args) {
    answer->reject(nlohmann::json("a call's args must be its arguments as JSON text").dump());
    return TRUE;
  }
  bridge->builder->call_handler()(*bridge->app, std::move(name), std::move(*args), std::move(answer));
  return TRUE;
}

}  // namespace

void install_bridge(App& app, const ShellBuilder& builder, WebKitWebView* view) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "bridge", nullptr);
  auto* context = new BridgeContext{&app, &builder, view};
  g_signal_connect_data(
      content, "script-message-with-reply-received::bridge", G_CALLBACK(on_message), context,
      [](gpointer p, GClosure*) { delete static_cast<BridgeContext*>(p); }, GConnectFlags{});
}

}  // namespace ve::platform::gtk
