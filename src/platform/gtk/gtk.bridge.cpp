#include "src/platform/gtk/gtk.bridge.hpp"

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

class ScriptReply : public Reply {
 public:
  ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~ScriptReply() override {
    if (reply_) deliver(false, nlohmann::json("the call ended without an answer").dump());
  }
  void resolve(std::string json) override { deliver(true, std::move(json)); }
  void reject(std::string json) override { deliver(false, std::move(json)); }

 private:
  void deliver(bool ok, std::string json) {
    if (!reply_) return;
    std::string text = std::string("{\"ok\":") + (ok ? "true,\"value\":" : "false,\"error\":") + json + "}";
    WebKitScriptMessageReply* reply = std::exchange(reply_, nullptr);
    JSCContext* context = std::exchange(context_, nullptr);
    // Handed over as text for the page to parse: a value built here reaches the page
    // with its object keys reordered, and a row's columns must keep their order.
    invoke_on_ui([reply, context, text = std::move(text)] {
      JSCValue* value = jsc_value_new_string(context, text.c_str());
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  }

  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

std::string text_of(JSCValue* object, const char* property) {
  JSCValue* v = jsc_value_object_get_property(object, property);
  std::string out;
  if (jsc_value_is_string(v)) {
    char* s = jsc_value_to_string(v);
    out = s;
    g_free(s);
  }
  g_object_unref(v);
  return out;
}

std::string json_of(JSCValue* object, const char* property) {
  JSCValue* v = jsc_value_object_get_property(object, property);
  std::string out = "{}";
  if (!jsc_value_is_undefined(v) && !jsc_value_is_null(v)) {
    char* s = jsc_value_to_json(v, 0);
    if (s) out = s;
    g_free(s);
  }
  g_object_unref(v);
  return out;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto* bridge = static_cast<BridgeContext*>(data);
  auto answer = std::make_unique<ScriptReply>(reply, jsc_value_get_context(message));
  // Only the app's own page may call in; anything else is refused whatever it asks.
  if (!is_own_page(webkit_web_view_get_uri(bridge->view))) {
    answer->reject(nlohmann::json("calls are accepted only from the application's own page").dump());
    return TRUE;
  }
  if (!jsc_value_is_object(message)) {
    answer->reject(nlohmann::json("a call must be an object with cmd and args").dump());
    return TRUE;
  }
  std::string name = text_of(message, "cmd");
  std::string args = json_of(message, "args");
  bridge->builder->call_handler()(*bridge->app, std::move(name), std::move(args), std::move(answer));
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
