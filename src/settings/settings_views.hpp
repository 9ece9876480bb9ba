// The backend's read-only views of settings.json, which the front end alone writes.
// Each root view declares only the keys its readers need; every other key is
// skipped (its value must still be JSON), so the front end may add keys freely.
// A declared key twice in one object, a required key missing, a value of the wrong
// kind or text that is not one JSON object fails the whole view with one message
// ending in " at line L column C". Defaults fill missing keys only, never a null.
// Fields carry the keys' own names, in the order the messages name missing ones.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "src/json/strict_reader.hpp"

namespace ve::settings {

// Shared records.

struct StoredLocation {  // "location": the pharmacy's ship-from address; all required
  std::string company;
  std::string address1;
  std::string suite;  // may be empty, but present
  std::string city;
  std::string state;
  std::string zipCode;
  std::string contact;
  std::string phoneNumber;
  bool operator==(const StoredLocation&) const = default;
};

struct StoredLocationDefaults {  // "locationDefaults"; missing as a whole = all defaults
  std::string defaultPriceLevelId;
  std::string defaultPriceLevelString;
  std::int64_t deliveryHistory = 7;  // days; whole numbers only (7.0 fails), no range check
  float refreshRate = 1.0f;          // hours; any JSON number, no range check
  bool operator==(const StoredLocationDefaults&) const = default;
};

// The pharmacy's "settings" object of any system: only the PioneerRx API keys.
struct StoredPioneerApiSettingsForPharmacy {
  std::optional<std::string> apiUrl;  // null and missing alike give no value
  std::optional<std::string> apiUser;
  std::optional<std::string> apiKey;  // never used: the shared key lives in the credential store
  bool operator==(const StoredPioneerApiSettingsForPharmacy&) const = default;
};

struct StoredPharmacySettings {
  StoredPioneerApiSettingsForPharmacy settings;  // required
  std::string currentSelection;                  // required; any text
  bool operator==(const StoredPharmacySettings&) const = default;
};

// StoreFile: the courier, the pharmacy and its location.

struct StoredCourierSettings {
  std::string apiUrl;  // required; the API key is in the credential store
  bool operator==(const StoredCourierSettings&) const = default;
};

struct StoredSettings {  // all three required
  StoredCourierSettings courier;
  StoredPharmacySettings pharmacy;
  StoredLocation location;
  bool operator==(const StoredSettings&) const = default;
};

struct StoreFile {
  std::optional<StoredSettings> settings;  // missing or null: no settings object
  bool operator==(const StoreFile&) const = default;
};

// PrimeRXStoreFile.

struct StoredPrimeRXPharmacySettings {
  std::string primeImportPath;  // folder of import.csv
  std::string primeExportPath;  // folder of export.csv
  bool createNewLine = false;   // a boolean or its text
  StoredLocationDefaults locationDefaults;
  bool operator==(const StoredPrimeRXPharmacySettings&) const = default;
};

struct PrimeRXStoredPharmacy {  // both required
  std::string currentSelection;
  StoredPrimeRXPharmacySettings settings;
  bool operator==(const PrimeRXStoredPharmacy&) const = default;
};

struct PrimeRXStoredSettings {  // both required
  PrimeRXStoredPharmacy pharmacy;
  StoredLocation location;
  bool operator==(const PrimeRXStoredSettings&) const = default;
};

struct PrimeRXStoreFile {
  std::optional<PrimeRXStoredSettings> settings;
  bool operator==(const PrimeRXStoreFile&) const = default;
};

// ComputerRXStoreFile.

struct StoredComputerRXPharmacySettings {
  std::string computerImportExportPath;  // folder of the order and payment files
  std::string computerSystemDataPath;    // folder of the pharmacy system's lookup files
  StoredLocationDefaults locationDefaults;
  bool verboseLogging = false;
  bool operator==(const StoredComputerRXPharmacySettings&) const = default;
};

struct ComputerRXStoredPharmacy {  // both required
  std::string currentSelection;
  StoredComputerRXPharmacySettings settings;
  bool operator==(const ComputerRXStoredPharmacy&) const = default;
};

struct ComputerRXStoredSettings {  // both required
  ComputerRXStoredPharmacy pharmacy;
  StoredLocation location;
  bool operator==(const ComputerRXStoredSettings&) const = default;
};

struct ComputerRXStoreFile {
  std::optional<ComputerRXStoredSettings> settings;
  bool operator==(const ComputerRXStoreFile&) const = default;
};

// VerboseStoreFile: the flag of whichever system is selected.

struct VerbosePharmacySettings {
  bool verboseLogging = false;
  bool operator==(const VerbosePharmacySettings&) const = default;
};

struct VerboseStoredPharmacy {
  VerbosePharmacySettings settings;  // required
  bool operator==(const VerboseStoredPharmacy&) const = default;
};

struct VerboseStoredSettings {
  VerboseStoredPharmacy pharmacy;  // required
  bool operator==(const VerboseStoredSettings&) const = default;
};

struct VerboseStoreFile {
  std::optional<VerboseStoredSettings> settings;
  bool operator==(const VerboseStoreFile&) const = default;
};

// PioneerStoreFile.

struct PioneerStoredSettings {
  StoredPharmacySettings pharmacy;  // required
  bool operator==(const PioneerStoredSettings&) const = default;
};

struct PioneerStoreFile {
  std::optional<PioneerStoredSettings> settings;
  bool operator==(const PioneerStoreFile&) const = default;
};

// One parse per root view: the complete text of the file, or the message of the
// first fault met reading it front to back. Pure; no state.
template <class View>
json::Read<View> parse_settings_view(std::string_view text);

template <>
json::Read<StoreFile> parse_settings_view<StoreFile>(std::string_view text);
template <>
json::Read<PrimeRXStoreFile> parse_settings_view<PrimeRXStoreFile>(std::string_view text);
template <>
json::Read<ComputerRXStoreFile> parse_settings_view<ComputerRXStoreFile>(std::string_view text);
template <>
json::Read<VerboseStoreFile> parse_settings_view<VerboseStoreFile>(std::string_view text);
template <>
json::Read<PioneerStoreFile> parse_settings_view<PioneerStoreFile>(std::string_view text);

}  // namespace ve::settings
