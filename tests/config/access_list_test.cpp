/*
 * Checks the built-in list that decides which plugin commands the page may call, and the function
 * that applies it. A call is judged by its key, the window label and whether the content is local,
 * the last argument. The answer is either a scope with allow and deny patterns or a refusal text.
 * Most tests use the real list, while the last builds a small one to show how grants and refusals
 * combine. Since the list is compared by exact counts, granting a new command means changing the
 * numbers here as well.
 */
#include "config/access_list.hpp"

#include <gtest/gtest.h>

#include <map>

#include "build_settings.hpp"

namespace ve {
namespace {

using config::check_permission;

const config::AccessList& list() { return config::page_access_list(); }

// The refused keys matter as much as the granted ones: they name commands of services that are
// otherwise in use, such as window and dialog. The last four show that keys match exactly, with
// case and trailing blanks.
TEST(AccessList, GrantsExactlyTheListedCommandsToTheMainWindow) {
  struct Case {
    const char* key;
    bool granted;
  };
  const Case cases[] = {
      {"plugin:dialog|open", false},
      {"plugin:dialog|save", false},
      {"plugin:window|set_size", false},
      {"plugin:window|close", false},
      {"plugin:window|internal_toggle_maximize", true},
      {"plugin:window|is_maximized", true},
      {"plugin:window|inner_size", true},
      {"plugin:webview|print", false},
      {"plugin:opener|open_path", false},
      {"plugin:opener|open_url", true},
      {"plugin:keyring|ping", false},
      {"plugin:keyring|get_password", true},
      {"plugin:keyring|set_password", true},
      {"plugin:sql|execute", true},
      {"plugin:app|shell_version", true},
      {"plugin:app|app_hide", false},
      {"plugin:http|fetch_read_body", true},
      {"plugin:updater|download_and_install", true},
      // Near misses of granted keys.
      {"plugin:sql|Execute", false},
      {"plugin:sql|execute ", false},
      {"plugin:sql", false},
      {"plugin:|execute", false},
  };
  for (const auto& c : cases) {
    auto result = check_permission(list(), c.key, "main", true);
    EXPECT_EQ(result.has_value(), c.granted) << c.key;
    // The text is read only when there really is a refusal. A key granted by mistake has already
    // failed above, and its result holds no error to read.
    if (!c.granted && !result) {
      EXPECT_EQ(result.error(), std::string("Command ") + c.key + " not allowed by ACL");
    }
  }
}

// Pins the whole list, so an added or lost grant shows up even if no other test names its key. The
// services below add up to the same 139.
TEST(AccessList, HoldsOneMainWindowGrantForEachOf139Keys) {
  EXPECT_EQ(list().granted.size(), 139u);
  EXPECT_TRUE(list().refused.empty());
  EXPECT_FALSE(list().check_own_commands);
  std::map<std::string, int> per_service;
  for (const auto& [key, grants] : list().granted) {
    ASSERT_EQ(grants.size(), 1u) << key;
    EXPECT_EQ(grants[0].windows, std::vector<std::string>{"main"}) << key;
    ASSERT_TRUE(key.starts_with("plugin:")) << key;
    // The prefix is 7 characters long. In plugin:sql|select the bar is at 10, so 3 characters are
    // taken: sql.
    per_service[key.substr(7, key.find('|') - 7)]++;
  }
  const std::map<std::string, int> expected = {
      {"app", 7},    {"event", 4},         {"http", 4},    {"image", 5},   {"keyring", 6},   {"log", 1},
      {"menu", 22},  {"notification", 16}, {"opener", 2},  {"path", 8},    {"resources", 1}, {"sql", 4},
      {"store", 14}, {"tray", 11},         {"updater", 4}, {"webview", 4}, {"window", 26}};
  EXPECT_EQ(per_service, expected);
}

// Window labels compare with case and in full, so Main and main2 are not main. Content that is not
// local is refused even in the main window.
TEST(AccessList, RefusesEveryCallFromAnotherWindowOrForeignContent) {
  for (const char* key : {"plugin:sql|select", "plugin:opener|open_url", "plugin:http|fetch"}) {
    for (const char* window : {"other", "Main", "main2", ""}) {
      auto result = check_permission(list(), key, window, true);
      ASSERT_FALSE(result) << key << " from " << window;
      EXPECT_EQ(result.error(), std::string("Command ") + key + " not allowed by ACL");
    }
    EXPECT_FALSE(check_permission(list(), key, "main", false)) << key << " from remote content";
  }
}

// Names without the plugin prefix skip the list because check_own_commands is off. Even an unknown
// name passes from another window with remote content, so a pass does not prove that the command
// exists.
TEST(AccessList, OwnCommandsPassWithoutALookAtTheList) {
  for (const char* name : {"db_execute", "pick_folder", "no_such_command"}) {
    auto result = check_permission(list(), name, "other", false);
    ASSERT_TRUE(result) << name;
    EXPECT_TRUE(result->allow.empty());
  }
}

// A permitted call hands back the address patterns that its service has to apply. A service
// without a scope, like store, gets an empty list and not a refusal.
TEST(AccessList, HandsEachServiceItsScope) {
  const std::vector<std::string> http = {"https://*." + std::string(build::product_domain),
                                         "https://*." + std::string(build::courier_domain)};
  for (const char* key :
       {"plugin:http|fetch", "plugin:http|fetch_send", "plugin:http|fetch_read_body", "plugin:http|fetch_cancel"}) {
    auto scope = check_permission(list(), key, "main", true);
    ASSERT_TRUE(scope) << key;
    EXPECT_EQ(scope->allow, http) << key;
    EXPECT_TRUE(scope->deny.empty()) << key;
  }
  const std::vector<std::string> opener = {"mailto:*", "tel:*", "http://*", "https://*"};
  for (const char* key : {"plugin:opener|open_url", "plugin:opener|reveal_item_in_dir"})
    EXPECT_EQ(check_permission(list(), key, "main", true)->allow, opener) << key;
  EXPECT_TRUE(check_permission(list(), "plugin:store|save", "main", true)->allow.empty());
}

// The pattern pop-* covers pop-1 but not main. For the second command the star grants every
// window, yet the refusal for main wins there and leaves other windows untouched.
TEST(AccessList, ARefusalOutweighsAGrantAndWindowPatternsAreGlobs) {
  config::AccessList custom;
  custom.granted["plugin:x|a"] = {config::Grant{.windows = {"pop-*"}, .scope = std::nullopt}};
  custom.granted["plugin:x|b"] = {config::Grant{.windows = {"*"}, .scope = std::nullopt}};
  custom.refused["plugin:x|b"] = {config::Grant{.windows = {"main"}, .scope = std::nullopt}};
  EXPECT_TRUE(check_permission(custom, "plugin:x|a", "pop-1", true));
  EXPECT_FALSE(check_permission(custom, "plugin:x|a", "main", true));
  EXPECT_TRUE(check_permission(custom, "plugin:x|b", "other", true));
  EXPECT_FALSE(check_permission(custom, "plugin:x|b", "main", true));
}

}  // namespace
}  // namespace ve
