// One reader per consumer of settings. Each call reads and parses settings.json
// afresh through one view, applies its own rule for a file without a settings
// object, checks the configured pharmacy system where it serves only one, and the
// courier and PioneerRx readers then read one secret from the credential store.
// No reader caches, locks, logs or writes; a saved change shows at the next call.
//
// Synchronous, from any thread. The two readers with a secret may wait on the
// desktop bus: call them from a task, not the UI thread.
#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "src/settings/settings_error.hpp"
#include "src/settings/settings_views.hpp"

namespace ve::platform {
class App;
}

namespace ve::settings {

template <class T>
using SettingsRead = std::expected<T, SettingsError>;

struct CourierSettings {
  std::string api_url;  // "apiUrl" of "courier", exactly as stored
  std::string api_key;  // credential-store entry "courier-api-key"; may be empty
  bool operator==(const CourierSettings&) const = default;
};

struct PrimeRXSettings {
  StoredPrimeRXPharmacySettings settings;
  StoredLocation location;
  bool operator==(const PrimeRXSettings&) const = default;
};

struct ComputerRXSettings {
  StoredComputerRXPharmacySettings settings;
  StoredLocation location;
  bool operator==(const ComputerRXSettings&) const = default;
};

struct PioneerApiConfig {
  std::string shared_key;  // credential-store entry "pioneer-api-key"
  std::string vendor_key;  // the build's 10-character PioneerRx vendor key
  std::string api_url;     // the pharmacy settings' "apiUrl", empty when absent
  std::string api_user;    // the pharmacy settings' "apiUser", empty when absent
  bool operator==(const PioneerApiConfig&) const = default;
};

// The texts of "currentSelection" that the system checks compare with, byte for byte.
inline constexpr std::string_view kPrimeRX = "PrimeRX";
inline constexpr std::string_view kComputerRX = "ComputerRX";

// Failures common to all: FileSystem (file unreadable, not UTF-8) and Parsing (not
// the reader's view). Below, each reader's outcome for a file without a settings
// object ("settings" missing or null) and its own further failures.

// false without a settings object; missing "verboseLogging" is false too.
SettingsRead<bool> read_verbose_logging(const platform::App& app);
// "currentSelection" as stored. Without a settings object: Parsing("Settings not configured").
SettingsRead<std::string> read_pharmacy_type(const platform::App& app);
// NotConfigured without a settings object; KeyringAccess when the key cannot be read.
SettingsRead<CourierSettings> read_courier_settings(const platform::App& app);
// Without a settings object: Parsing("Courier Not Configured").
SettingsRead<StoredLocation> read_location_data(const platform::App& app);
// NotConfigured without a settings object or unless "PrimeRX" is selected.
SettingsRead<PrimeRXSettings> read_prime_rx_settings(const platform::App& app);
// NotConfigured without a settings object or unless "ComputerRX" is selected.
SettingsRead<ComputerRXSettings> read_computer_rx_settings(const platform::App& app);
// "locationDefaults" through the PrimeRx view; NotConfigured without a settings
// object or unless "ComputerRX" is selected.
SettingsRead<StoredLocationDefaults> read_default_data(const platform::App& app);
// "refreshRate" in hours, whichever system is selected; NotConfigured without a
// settings object. The two differ only in the view that must parse.
SettingsRead<float> read_prime_rx_refresh_rate(const platform::App& app);
SettingsRead<float> read_computer_rx_refresh_rate(const platform::App& app);
// Without a settings object: Parsing("Pioneer settings not configured");
// KeyringAccess when the shared key cannot be read.
SettingsRead<PioneerApiConfig> read_pioneer_api_settings(const platform::App& app);

}  // namespace ve::settings
