/*
 * Renders a settings error in its three forms from one table of names. The kind picks the row, and
 * has_payload decides in each form whether the message is added.
 */
#include "src/settings/settings_error.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "src/commands/error_record.hpp"
#include "src/text/debug_text.hpp"

namespace ve::settings {
namespace {

struct KindNames {
  std::string_view json_type;
  std::string_view debug_name;
  std::string_view display_prefix;
};

// The rows follow the order of SettingsError::Kind, because names() uses the enum value as the
// index: Parsing is 1 and picks the second row. A new kind needs its row at the same position. The
// last prefix has no colon, as it is a whole message by itself.
constexpr std::array<KindNames, 5> kNames = {{
    {"fileSystem", "FileSystem", "File system error: "},
    {"parsing", "Parsing", "Parsing error: "},
    {"keyringAccess", "KeyringAccess", "Error reading from keyring: "},
    {"utf8Conversion", "Utf8Conversion", "Error converting to UTF8: "},
    {"notConfigured", "NotConfigured", "Settings not configured"},
}};

const KindNames& names(SettingsError::Kind kind) { return kNames[static_cast<std::size_t>(kind)]; }

bool has_payload(const SettingsError& error) { return error.kind != SettingsError::Kind::NotConfigured; }

}  // namespace

SettingsError keyring_error_to_settings_error(platform::CredentialError error) {
  return {SettingsError::Kind::KeyringAccess, std::move(error.message)};
}

std::string display_settings_error(const SettingsError& error) {
  std::string text(names(error.kind).display_prefix);
  if (has_payload(error)) text += error.message;
  return text;
}

std::string debug_settings_error(const SettingsError& error) {
  std::string text(names(error.kind).debug_name);
  if (has_payload(error)) text += "(" + text::debug_quoted(error.message) + ")";
  return text;
}

void to_json(nlohmann::ordered_json& j, const SettingsError& error) {
  // The form without a message leaves the key out of the record altogether, instead of writing an
  // empty text.
  j = has_payload(error) ? commands::error_record(names(error.kind).json_type, error.message)
                         : commands::error_record(names(error.kind).json_type);
}

}  // namespace ve::settings
