/*
 * Decides whether a page may call a command and which URL patterns go with the call. A constant
 * table of services and commands is expanded into a map of full command keys, with scopes kept
 * beside it. Unless a key bypasses the list, a check finds the first grant that fits the window,
 * tests origin and refusals, and only then merges scopes into its answer. Scope numbers are
 * written into grants that already exist, so the table must be expanded first.
 */
#include "config/access_list.hpp"

#include <fnmatch.h>

#include <initializer_list>
#include <utility>

#include "build_settings.hpp"

namespace ve::config {
namespace {

// Views only: the names are string literals and the lists belong to a constant of static lifetime,
// so nothing here is owned or freed.
struct ServiceGrants {
  std::string_view service;
  std::initializer_list<std::string_view> commands;
};

// `shell_version` reports the version of the desktop shell itself.
const ServiceGrants kGranted[] = {
    {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "shell_version", "version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"http", {"fetch", "fetch_cancel", "fetch_read_body", "fetch_send"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"keyring", {"delete_password", "delete_secret", "get_password", "get_secret", "set_password", "set_secret"}},
    {"log", {"log"}},
    {"menu",
     {"append",
      "create_default",
      "get",
      "insert",
      "is_checked",
      "is_enabled",
      "items",
      "new",
      "popup",
      "prepend",
      "remove",
      "remove_at",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_checked",
      "set_enabled",
      "set_icon",
      "set_text",
      "text"}},
    {"notification",
     {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active", "get_pending",
      "is_permission_granted", "list_channels", "notify", "permission_state", "register_action_types",
      "register_listener", "remove_active", "request_permission", "show"}},
    {"opener", {"open_url", "reveal_item_in_dir"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"resources", {"close"}},
    {"sql", {"close", "execute", "load", "select"}},
    {"store",
     {"clear", "delete", "entries", "get", "get_store", "has", "keys", "length", "load", "reload", "reset", "save",
      "set", "values"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu", "set_show_menu_on_left_click",
      "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"available_monitors",
      "current_monitor",
      "cursor_position",
      "get_all_windows",
      "inner_position",
      "inner_size",
      "internal_toggle_maximize",
      "is_always_on_top",
      "is_closable",
      "is_decorated",
      "is_enabled",
      "is_focused",
      "is_fullscreen",
      "is_maximizable",
      "is_maximized",
      "is_minimizable",
      "is_minimized",
      "is_resizable",
      "is_visible",
      "monitor_from_point",
      "outer_position",
      "outer_size",
      "primary_monitor",
      "scale_factor",
      "theme",
      "title"}},
};

// The HTTP client's grants each refer to their own (identical) scope.
const std::pair<std::string_view, std::uint64_t> kHttpScopes[] = {
    {"fetch", 1}, {"fetch_cancel", 2}, {"fetch_read_body", 3}, {"fetch_send", 4}};

// Service "sql" and command "load" give "plugin:sql|load"; lookups compare this text exactly,
// including case.
std::string key_of(std::string_view service, std::string_view command) {
  return std::string(plugin_prefix) + std::string(service) + "|" + std::string(command);
}

// One fitting pattern is enough, and a grant with no patterns fits no window. The label is copied
// because fnmatch needs a terminated string.
bool window_matches(const Grant& grant, std::string_view label) {
  std::string text(label);
  for (const auto& pattern : grant.windows)
    if (fnmatch(pattern.c_str(), text.c_str(), 0) == 0) return true;
  return false;
}

// Grants are tried in insertion order, so the first fit supplies the scope even if later ones fit
// too. The pointer refers into the map and holds only while that grant list is unchanged.
const Grant* matching_grant(const CommandGrants& grants, std::string_view key, std::string_view label) {
  auto it = grants.find(key);
  if (it == grants.end()) return nullptr;
  for (const auto& grant : it->second)
    if (window_matches(grant, label)) return &grant;
  return nullptr;
}

// Keeps duplicates and order. The two scopes must be different objects, since inserting a vector's
// own range into itself is undefined.
void append(Scope& into, const Scope& from) {
  into.allow.insert(into.allow.end(), from.allow.begin(), from.allow.end());
  into.deny.insert(into.deny.end(), from.deny.begin(), from.deny.end());
}

// The key must start with the prefix, which is cut off unchecked. "plugin:http|fetch" gives
// "http"; without a bar, all the remaining text is returned.
std::string_view service_of(std::string_view key) {
  key.remove_prefix(plugin_prefix.size());
  return key.substr(0, key.find('|'));
}

}  // namespace

AccessList build_access_list() {
  AccessList list;
  const Grant main_window{.windows = {"main"}, .scope = std::nullopt};
  for (const auto& [service, commands] : kGranted)
    for (auto command : commands) list.granted[key_of(service, command)].push_back(main_window);
  for (auto [command, number] : kHttpScopes) {
    // Each command here must also stand under "http" in the grant table: indexing a missing key
    // would create an empty vector, and front() on that is undefined.
    list.granted[key_of("http", command)].front().scope = number;
    list.grant_scopes[number] = Scope{
        .allow = {"https://*." + std::string(build::product_domain), "https://*." + std::string(build::courier_domain)},
        .deny = {}};
  }
  // Filed under the service name, so it applies to both opener commands without a scope number in
  // their grants.
  list.service_scopes["opener"] = Scope{.allow = {"mailto:*", "tel:*", "http://*", "https://*"}, .deny = {}};
  return list;
}

const AccessList& page_access_list() {
  // Initialisation of a local static is thread-safe: callers racing on first use wait for one
  // build and then share the same object.
  static const AccessList list = build_access_list();
  return list;
}

std::expected<Scope, std::string> check_permission(const AccessList& list, std::string_view key,
                                                   std::string_view window_label, bool local_origin) {
  // Leaves before any window or origin test. With the flag set, an own command needs a grant under
  // its bare name like any other key.
  if (!key.starts_with(plugin_prefix) && !list.check_own_commands) return Scope{};
  auto refusal = std::unexpected("Command " + std::string(key) + " not allowed by ACL");
  const Grant* grant = matching_grant(list.granted, key, window_label);
  // Refusals use the same window patterns as grants, so a key granted to "main" but refused for
  // "*" is refused. All three causes give the same message.
  if (!local_origin || !grant || matching_grant(list.refused, key, window_label)) return refusal;

  Scope scope;
  // For "plugin:http|fetch" the grant holds 1, which brings in two allow patterns; "http" has no
  // service-wide entry, so those two are the whole result.
  if (grant->scope) {
    auto it = list.grant_scopes.find(*grant->scope);
    if (it != list.grant_scopes.end()) append(scope, it->second);
  }
  if (key.starts_with(plugin_prefix)) {
    auto it = list.service_scopes.find(service_of(key));
    if (it != list.service_scopes.end()) append(scope, it->second);
  }
  return scope;
}

}  // namespace ve::config
