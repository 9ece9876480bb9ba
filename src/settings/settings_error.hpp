// The error of every settings reader and of the settings-related commands, with the
// three forms it is shown in: display text (messages), debug text (log lines that
// show its structure) and the JSON record of the command result envelope.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "src/platform/desktop/credential_store.hpp"

namespace ve::settings {

struct SettingsError {
  enum class Kind { FileSystem, Parsing, KeyringAccess, Utf8Conversion, NotConfigured };
  Kind kind = Kind::NotConfigured;
  std::string message;  // the payload; NotConfigured has none and never shows it

  bool operator==(const SettingsError&) const = default;
};

// A credential-store failure as the readers report it: KeyringAccess with the
// failure's own user text ("No matching entry found in secure storage", …).
SettingsError keyring_error_to_settings_error(platform::CredentialError error);

// "File system error: …", "Parsing error: …", "Error reading from keyring: …",
// "Error converting to UTF8: …", "Settings not configured".
std::string display_settings_error(const SettingsError& error);

// Parsing("Settings not configured"); NotConfigured bare.
std::string debug_settings_error(const SettingsError& error);

// The record inside the command result envelope, which writes it through this
// hook: {"type":"parsing","message":"…"}; NotConfigured is {"type":"notConfigured"}.
void to_json(nlohmann::ordered_json& j, const SettingsError& error);

}  // namespace ve::settings
