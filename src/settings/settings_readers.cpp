/*
 * Answers each settings question by a fresh read of the settings file, parsed into the view that
 * question needs, and adds secrets from the credential store where they are wanted.
 * load_settings_object does the shared part: it loads the view and takes out its settings object,
 * while its caller supplies the error for a file that has none. Nothing is kept between calls, so
 * two readers called one after the other may see different contents if the file was saved in
 * between.
 */
#include "src/settings/settings_readers.hpp"

#include <utility>

#include "build_settings.hpp"
#include "config/app_config.hpp"
#include "src/platform/desktop/credential_store.hpp"
#include "src/settings/settings_file.hpp"

namespace ve::settings {
namespace {

// Checked at compile time, so a build configured with a key of another length fails at once.
static_assert(build::pioneer_vendor_key.size() == 10, "the PioneerRx vendor key has 10 characters");

// The entries' service name: the application identifier, which the page's
// credential service uses for the same entries.
constexpr std::string_view kCredentialService = config::identifier;

SettingsError not_configured() { return {SettingsError::Kind::NotConfigured, {}}; }
SettingsError parsing(std::string text) { return {SettingsError::Kind::Parsing, std::move(text)}; }

// The view's settings object, or `absent` when the file holds none.
template <class View>
auto load_settings_object(const platform::App& app, SettingsError absent)
    -> SettingsRead<typename decltype(View::settings)::value_type> {
  // The outcomes stay apart: an unreadable or malformed file keeps its own error, and absent is
  // used only when the file parsed but holds no settings object.
  auto view = load_settings_view<View>(app);
  if (!view) return std::unexpected(std::move(view.error()));
  if (!view->settings) return std::unexpected(std::move(absent));
  return std::move(*view->settings);
}

// One secret as text, the entry opened for this read only.
SettingsRead<std::string> read_secret(std::string_view user) {
  // The user text picks the entry within the service. A failure becomes a KeyringAccess error, so
  // callers can tell a secret that could not be read from settings that are missing.
  auto secret = platform::get_text(*platform::secret_service_store(), kCredentialService, user);
  if (!secret) return std::unexpected(keyring_error_to_settings_error(std::move(secret.error())));
  return std::move(*secret);
}

}  // namespace

SettingsRead<bool> read_verbose_logging(const platform::App& app) {
  auto view = load_settings_view<VerboseStoreFile>(app);
  if (!view) return std::unexpected(std::move(view.error()));
  // A file without a settings object means false here and is not an error, which is why this
  // reader does not go through load_settings_object. The && tests the optional first, so an empty
  // one is never dereferenced.
  return view->settings && view->settings->pharmacy.settings.verboseLogging;
}

SettingsRead<std::string> read_pharmacy_type(const platform::App& app) {
  // The missing object is a Parsing error here and displays as "Parsing error: Settings not
  // configured"; not_configured() would display the same words without the prefix and give another
  // type in the JSON record.
  auto settings = load_settings_object<StoreFile>(app, parsing("Settings not configured"));
  if (!settings) return std::unexpected(std::move(settings.error()));
  return std::move(settings->pharmacy.currentSelection);
}

SettingsRead<CourierSettings> read_courier_settings(const platform::App& app) {
  auto settings = load_settings_object<StoreFile>(app, not_configured());
  if (!settings) return std::unexpected(std::move(settings.error()));
  // Read after the file, so missing settings are reported without asking the credential store.
  auto key = read_secret("courier-api-key");
  if (!key) return std::unexpected(std::move(key.error()));
  return CourierSettings{std::move(settings->courier.apiUrl), std::move(*key)};
}

SettingsRead<StoredLocation> read_location_data(const platform::App& app) {
  auto settings = load_settings_object<StoreFile>(app, parsing("Courier Not Configured"));
  if (!settings) return std::unexpected(std::move(settings.error()));
  return std::move(settings->location);
}

SettingsRead<PrimeRXSettings> read_prime_rx_settings(const platform::App& app) {
  auto settings = load_settings_object<PrimeRXStoreFile>(app, not_configured());
  if (!settings) return std::unexpected(std::move(settings.error()));
  // The selection is compared only after the whole view has parsed. A file for another pharmacy
  // system therefore gives NotConfigured if it fits this view, and a Parsing error if it does not.
  if (settings->pharmacy.currentSelection != kPrimeRX) return std::unexpected(not_configured());
  return PrimeRXSettings{std::move(settings->pharmacy.settings), std::move(settings->location)};
}

SettingsRead<ComputerRXSettings> read_computer_rx_settings(const platform::App& app) {
  auto settings = load_settings_object<ComputerRXStoreFile>(app, not_configured());
  if (!settings) return std::unexpected(std::move(settings.error()));
  if (settings->pharmacy.currentSelection != kComputerRX) return std::unexpected(not_configured());
  return ComputerRXSettings{std::move(settings->pharmacy.settings), std::move(settings->location)};
}

SettingsRead<StoredLocationDefaults> read_default_data(const platform::App& app) {
  // "locationDefaults" has one shape in both views; the PrimeRx one is the one read.
  auto settings = load_settings_object<PrimeRXStoreFile>(app, not_configured());
  if (!settings) return std::unexpected(std::move(settings.error()));
  if (settings->pharmacy.currentSelection != kComputerRX) return std::unexpected(not_configured());
  return std::move(settings->pharmacy.settings.locationDefaults);
}

SettingsRead<float> read_prime_rx_refresh_rate(const platform::App& app) {
  auto settings = load_settings_object<PrimeRXStoreFile>(app, not_configured());
  if (!settings) return std::unexpected(std::move(settings.error()));
  // The selection is not compared here, unlike in read_prime_rx_settings: the rate comes back
  // whichever system is selected, as long as the file parses as this view.
  return settings->pharmacy.settings.locationDefaults.refreshRate;
}

SettingsRead<float> read_computer_rx_refresh_rate(const platform::App& app) {
  auto settings = load_settings_object<ComputerRXStoreFile>(app, not_configured());
  if (!settings) return std::unexpected(std::move(settings.error()));
  return settings->pharmacy.settings.locationDefaults.refreshRate;
}

SettingsRead<PioneerApiConfig> read_pioneer_api_settings(const platform::App& app) {
  auto settings = load_settings_object<PioneerStoreFile>(app, parsing("Pioneer settings not configured"));
  if (!settings) return std::unexpected(std::move(settings.error()));
  auto shared_key = read_secret("pioneer-api-key");
  if (!shared_key) return std::unexpected(std::move(shared_key.error()));
  // A reference, so the moves below take the strings out of settings itself, which is not used
  // again.
  auto& pharmacy = settings->pharmacy.settings;
  // The three sources meet here: the shared key from the credential store, the vendor key from the
  // build, the address and user from the file. The last two are optional there and become empty
  // strings when absent, so a successful read may still carry an empty apiUrl or apiUser.
  return PioneerApiConfig{std::move(*shared_key), std::string(build::pioneer_vendor_key),
                          std::move(pharmacy.apiUrl).value_or(""), std::move(pharmacy.apiUser).value_or("")};
}

}  // namespace ve::settings
