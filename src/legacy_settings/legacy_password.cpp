/*
 * Hands out a stored secret after three steps: the requested pair is checked against a fixed list,
 * the store is asked, and the bytes are checked as UTF-8. Each step has its own error, and a later
 * step never runs after an earlier one has failed.
 */
#include "src/legacy_settings/legacy_password.hpp"

#include <array>
#include <utility>

#include "src/text/utf8.hpp"

namespace ve::legacy_settings {
namespace {

using settings::SettingsError;

struct LegacyEntry {
  std::string_view target;
  std::string_view user;
};

constexpr std::array<LegacyEntry, 2> kImportedEntries = {{
    {"LumoCourierApp/lumo_api", "lumo_mssql"},
    {"LumoCourierApp/lumo_mssql", "lumo_mssql"},
}};

bool is_imported_entry(std::string_view target, std::string_view user) {
  for (const auto& e : kImportedEntries) {
    // Both halves must match exactly, including case, within the same entry.
    if (e.target == target && e.user == user) return true;
  }
  return false;
}

// As a strict UTF-8 converter describes the first ill-formed sequence.
std::string utf8_fault_text(const text::Utf8Fault& fault) {
  // With two good bytes followed by a lone 0xFF, the text is "invalid utf-8 sequence of 1 bytes
  // from index 2". Without a length, the input ended in the middle of a character.
  const auto index = std::to_string(fault.valid_up_to);
  if (!fault.length) return "incomplete utf-8 byte sequence from index " + index;
  return "invalid utf-8 sequence of " + std::to_string(*fault.length) + " bytes from index " + index;
}

}  // namespace

std::expected<std::string, SettingsError> lookup_legacy_password(platform::CredentialStore& store,
                                                                 std::string_view target, std::string_view user) {
  // Refused before the store is touched, so the answer does not reveal whether such an entry
  // exists.
  if (!is_imported_entry(target, user)) {
    return std::unexpected(
        SettingsError{SettingsError::Kind::KeyringAccess, "No matching entry found in secure storage"});
  }
  auto bytes = store.get(target, user);
  if (!bytes) return std::unexpected(settings::keyring_error_to_settings_error(std::move(bytes.error())));
  std::string secret(bytes->begin(), bytes->end());
  if (const auto fault = text::first_utf8_fault(secret)) {
    return std::unexpected(SettingsError{SettingsError::Kind::Utf8Conversion, utf8_fault_text(*fault)});
  }
  return secret;
}

}  // namespace ve::legacy_settings
