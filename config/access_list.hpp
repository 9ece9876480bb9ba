// Which shell-service commands the page may call, from which window, and within
// which URL limits. Constant data of the build; read-only once built.
#pragma once
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ve::config {

// URL patterns a service may reach: a URL must match an allow entry and no deny entry.
struct Scope {
  std::vector<std::string> allow, deny;
};

// Every grant is for the program's own content; remote content is never granted.
struct Grant {
  std::vector<std::string> windows;    // shell-glob patterns of window labels
  std::optional<std::uint64_t> scope;  // key into AccessList::grant_scopes
};

using CommandGrants = std::map<std::string, std::vector<Grant>, std::less<>>;

struct AccessList {
  CommandGrants granted;  // "plugin:" + service + "|" + command
  CommandGrants refused;  // wins over granted
  std::map<std::uint64_t, Scope> grant_scopes;
  std::map<std::string, Scope, std::less<>> service_scopes;
  bool check_own_commands = false;  // own commands (keys without "plugin:") bypass the list
};

inline constexpr std::string_view plugin_prefix = "plugin:";

// The list this program is built with, with the web domains of the build.
AccessList build_access_list();
// The same list, built once on first use.
const AccessList& page_access_list();

// Decides one call of the page. Allowed: the scope that applies (the matching
// grant's scope and the service-wide one, merged; empty when none). Refused:
// "Command <key> not allowed by ACL".
std::expected<Scope, std::string> check_permission(const AccessList& list, std::string_view key,
                                                   std::string_view window_label, bool local_origin);

}  // namespace ve::config
