/*
 * Builds per-user folder paths from the environment and creates none of them. An absolute XDG
 * variable wins; otherwise the path hangs off home_dir(). The log and app-data paths both derive
 * from roaming_app_data(), so changing that moves them together.
 */
#include "src/platform/desktop/known_folders.hpp"

#include <glib.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace ve::platform {
namespace {

std::filesystem::path home_dir() {
  // An empty HOME counts as unset; the password database comes next and /tmp last, so callers get
  // a path even without a home.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

// An XDG variable counts only when it holds an absolute path.
const char* xdg(const char* name) {
  const char* v = std::getenv(name);
  return (v && v[0] == '/') ? v : nullptr;
}

}  // namespace

std::filesystem::path roaming_app_data() {
  if (const char* d = xdg("XDG_DATA_HOME")) return d;
  return home_dir() / ".local" / "share";
}

std::filesystem::path documents_dir() {
  // GLib keeps what it read of user-dirs.dirs; a changed file or HOME must count.
  g_reload_user_special_dirs_cache();
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  std::error_code error;
  // The pointer is null when no documents folder is configured. The error_code overload makes a
  // folder that cannot be examined fall back to home instead of throwing.
  if (documents && std::filesystem::is_directory(documents, error)) return documents;
  return home_dir();
}

std::filesystem::path local_app_data() { return roaming_app_data(); }

// The identifier must be relative: joining an absolute path with / would discard the base folder.
std::filesystem::path app_data_dir(std::string_view identifier) { return roaming_app_data() / identifier; }

std::filesystem::path log_dir(std::string_view identifier) { return local_app_data() / identifier / "logs"; }

std::filesystem::path cache_dir(std::string_view identifier) {
  if (const char* d = xdg("XDG_CACHE_HOME")) return std::filesystem::path(d) / identifier;
  return home_dir() / ".cache" / identifier;
}

std::filesystem::path runtime_dir(std::string_view identifier) {
  if (const char* d = xdg("XDG_RUNTIME_DIR")) return std::filesystem::path(d) / identifier;
  return app_data_dir(identifier);
}

}  // namespace ve::platform
