/*
 * Sets up the WebKit context that the page runs in and the rules for what its view may load.
 * Requests for the page's scheme end in serve_asset, which answers from the app's embedded assets,
 * while decide_policy turns away navigations that leave the page's origin. With automation on, a
 * WebDriver session is given the existing main view. The handlers keep a plain pointer to the App,
 * so it must outlive the context's use.
 */
#include "src/platform/gtk/gtk.web_context.hpp"

#include <cstring>
#include <memory>

#include "config/asset_server.hpp"
#include "src/platform/gtk/gtk.main_window.hpp"

namespace ve::platform::gtk {
namespace {

// Answers one request from memory. The body is not copied: the GBytes points into the
// AssetResponse and deletes it when the last reference goes, which may be after this function has
// returned.
void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<App*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto answer =
      std::make_unique<config::AssetResponse>(config::resolve_asset_request(*app->config().assets, path ? path : "/"));
  gsize size = answer->body.size();
  const void* bytes = answer->body.data();
  GBytes* body = g_bytes_new_with_free_func(
      bytes, size, [](gpointer p) { delete static_cast<config::AssetResponse*>(p); }, answer.get());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_status(response, answer->status,
                                        answer->status == 200 ? "OK" : "Internal Server Error");
  webkit_uri_scheme_response_set_content_type(response, answer->mime_type.c_str());
  if (!answer->content_security_policy.empty()) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", answer->content_security_policy.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  }
  // Released only here because the lines above still read status, type and policy through
  // `answer`; keeping it longer would delete the response twice.
  answer.release();  // owned by `body` now
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

// Returns the view already open instead of making a new one, or null when no window has the
// configured label.
WebKitWebView* view_for_automation(WebKitAutomationSession*, gpointer data) {
  auto* app = static_cast<App*>(data);
  auto* window = dynamic_cast<MainWindow*>(app->window(app->config().window.label));
  return window ? window->view() : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* app = static_cast<App*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, app->config().product_name.c_str());
  // A version that does not parse is left out, and the session then reports the product name
  // alone.
  if (auto v = config::parse_semantic_version(app->config().version))
    webkit_application_info_set_version(info, v->major, v->minor, v->patch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(view_for_automation), app);
}

gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // Response decisions are not navigation decisions, so they must leave before the cast below.
  // FALSE hands the decision back to WebKit's default handling.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  // A new window is refused even for the app's own pages; a navigation within the view is refused
  // when its URI is foreign or null.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !is_own_page(webkit_uri_request_get_uri(request))) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

void keep_settings_off_the_network(WebKitSettings* settings) {
  // The content security policy does not govern preconnect: with it page script (or a
  // click on a link the view will refuse to follow) makes WebKit look up any name and
  // connect to any host and port.
  WebKitFeatureList* features = webkit_settings_get_all_features();
  // The feature is looked up by its identifier; if the library has none of that name, the settings
  // stay as they were.
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (std::string_view(webkit_feature_get_identifier(feature)) == "LinkPreconnect")
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
  }
  webkit_feature_list_unref(features);
}

bool is_own_page(const char* uri) {
  if (!uri) return false;
  std::string_view u(uri);
  return u == page_origin || (u.starts_with(page_origin) && u[page_origin.size()] == '/');
}

// The first call builds the context and fixes its App and automation choice; later calls return
// the same one and ignore their arguments. The static is not locked, so call it from the UI
// thread.
WebKitWebContext* shared_web_context(App& app, bool automation) {
  static WebKitWebContext* context = nullptr;
  if (context) return context;
  context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, page_scheme.data(), serve_asset, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, page_scheme.data());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, page_scheme.data());
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &app);
  }
  return context;
}

void keep_view_on_own_pages(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
}

}  // namespace ve::platform::gtk
