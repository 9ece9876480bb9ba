// The predecessor's stored secrets (its courier API key and its SQL Server
// password), which the importer asks for by the credential's target name. On this
// desktop the target name is the entry's "service" attribute and the user its
// "username"; the predecessor's empty service name adds nothing.
//
// Only the two entries the importer reads are answered: any other target or user
// is answered as an entry that does not exist, so a page cannot read the user's
// other secrets. Nothing is logged, the secret least of all.
#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "src/platform/desktop/credential_store.hpp"
#include "src/settings/settings_error.hpp"

namespace ve::legacy_settings {

// The secret as stored, NUL characters included. KeyringAccess with the store's
// text ("No matching entry found in secure storage" for none); Utf8Conversion
// with the converter's text for bytes that are not UTF-8.
std::expected<std::string, settings::SettingsError> lookup_legacy_password(platform::CredentialStore& store,
                                                                           std::string_view target,
                                                                           std::string_view user);

}  // namespace ve::legacy_settings
