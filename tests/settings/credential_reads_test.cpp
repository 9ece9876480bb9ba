// The two readers that take a secret from the credential store, against a real
// Secret Service (gnome-keyring on a private bus) and against a bus without one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <span>

#include "build_settings.hpp"
#include "src/platform/desktop/credential_store.hpp"
#include "src/settings/settings_readers.hpp"
#include "tests/platform/desktop/session_bus_peers.hpp"
#include "tests/settings/settings_home.hpp"

namespace ve::settings {
namespace {

using testing::front_end_settings;
using ::testing::StartsWith;

// Checks the courier and Pioneer settings readers, which combine a settings file with a secret
// from the credential store. A test writes the file through home_, saves or forgets entries
// through store_, and compares the reader's whole result. One fixture runs on a bus with a
// keyring, the other on a bus without one, so errors of the file, of a missing entry and of an
// unreachable store can be told apart. The file is read first and the store only after it.
constexpr SettingsError::Kind kKeyringAccess = SettingsError::Kind::KeyringAccess;

// Not a GoogleTest fixture itself: both fixtures below inherit it beside ::testing::Test. Each
// test gets a new store object and a new settings home, made before its SetUp runs.
class CredentialReads {
 protected:
  std::string service() const { return std::string(config::identifier); }
  // Passes the secret as raw bytes with its length, so a test can save an empty secret or one that
  // is not valid UTF-8.
  void store(const std::string& user, std::string_view secret) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(secret.data());
    auto stored = store_->set(service(), user, std::span(bytes, secret.size()));
    ASSERT_TRUE(stored) << stored.error().message;
  }
  // The result is dropped on purpose: removing an entry that was never saved is the usual case in
  // SetUp.
  void forget(const std::string& user) { (void)store_->remove(service(), user); }

  std::shared_ptr<platform::CredentialStore> store_ = platform::secret_service_store();
  testing::SettingsHome home_;
};

// One unlocked keyring for the suite; every test starts with neither entry saved.
class CredentialReadsWithSecretService : public ::testing::Test, protected CredentialReads {
 protected:
  // Runs once for the suite. An assertion here would not be tied to a test, so the error text is
  // kept and each SetUp reports it.
  static void SetUpTestSuite() {
    auto started = testing::KeyringDaemon::start();
    if (started)
      keyring_ = std::move(*started);
    else
      start_error_ = started.error();
  }
  static void TearDownTestSuite() { keyring_.reset(); }
  // The keyring outlives the single test, so entries saved by an earlier one are removed here.
  // Otherwise the result would depend on the order of the tests.
  void SetUp() override {
    ASSERT_TRUE(keyring_) << start_error_;
    forget("courier-api-key");
    forget("pioneer-api-key");
  }

  static inline std::unique_ptr<testing::KeyringDaemon> keyring_;
  static inline std::string start_error_;
};

TEST_F(CredentialReadsWithSecretService, CourierSettingsCarryTheSavedKey) {
  home_.write_json(front_end_settings("PrimeRX"));
  // The last two characters take two and three bytes in UTF-8, so this also shows that the key
  // comes back unchanged beyond ASCII.
  store("courier-api-key", "ck-17 \u00e9\u20ac");
  EXPECT_EQ(read_courier_settings(home_.app()), (CourierSettings{"https://api.courier.test", "ck-17 \u00e9\u20ac"}));

  // A blank key is what the page saves for an empty field; nothing checks it.
  store("courier-api-key", "");
  EXPECT_EQ(read_courier_settings(home_.app()), (CourierSettings{"https://api.courier.test", ""}));

  // The URL as typed, whatever the selected system.
  auto file = front_end_settings("Liberty");
  file["settings"]["courier"]["apiUrl"] = " https://api.courier.test/ ";
  home_.write_json(file);
  // The blanks and the final slash are kept. The key is still the empty one saved above.
  EXPECT_EQ(read_courier_settings(home_.app()), (CourierSettings{" https://api.courier.test/ ", ""}));
}

TEST_F(CredentialReadsWithSecretService, PioneerConfigTakesTheSharedKeyFromTheStoreOnly) {
  auto file = front_end_settings("PioneerApi");
  // A decoy: were the reader to take apiKey from the file, this text would turn up in the result
  // in place of "shared-9".
  file["settings"]["pharmacy"]["settings"]["apiKey"] = "not-this-one";
  home_.write_json(file);
  store("pioneer-api-key", "shared-9");
  const auto config = read_pioneer_api_settings(home_.app());
  ASSERT_TRUE(config) << debug_settings_error(config.error());
  EXPECT_EQ(*config, (PioneerApiConfig{"shared-9", std::string(build::pioneer_vendor_key), "https://pioneer.test/api",
                                       "emp-17"}));
  // The vendor key comes from the build settings, not from the file or the store, and has to be
  // ten characters long.
  EXPECT_EQ(config->vendor_key.size(), 10u);

  // Neither key written, or written as null: empty texts. Only "pharmacy" is needed.
  home_.write(R"({"settings":{"pharmacy":{"currentSelection":"PioneerApi","settings":{"apiUser":null}}}})");
  EXPECT_EQ(read_pioneer_api_settings(home_.app()),
            (PioneerApiConfig{"shared-9", std::string(build::pioneer_vendor_key), "", ""}));
}

TEST_F(CredentialReadsWithSecretService, AKeyNeverSavedIsAKeyringError) {
  home_.write_json(front_end_settings("PioneerApi"));
  // A missing entry is an error, unlike an empty one, which is returned as an empty key.
  const SettingsError missing{kKeyringAccess, "No matching entry found in secure storage"};
  EXPECT_EQ(read_courier_settings(home_.app()), std::unexpected(missing));
  EXPECT_EQ(read_pioneer_api_settings(home_.app()), std::unexpected(missing));
  EXPECT_EQ(display_settings_error(missing), "Error reading from keyring: No matching entry found in secure storage");

  // Each reader reads its own entry only.
  store("courier-api-key", "ck");
  EXPECT_TRUE(read_courier_settings(home_.app()));
  EXPECT_EQ(read_pioneer_api_settings(home_.app()), std::unexpected(missing));
}

// Nothing is kept between calls: a changed key shows at the next read, and a removed one turns
// into an error instead of the last known value.
TEST_F(CredentialReadsWithSecretService, EveryCallReadsTheStoreAgain) {
  home_.write_json(front_end_settings("PrimeRX"));
  store("courier-api-key", "first");
  EXPECT_EQ(read_courier_settings(home_.app())->api_key, "first");
  store("courier-api-key", "second");
  EXPECT_EQ(read_courier_settings(home_.app())->api_key, "second");
  forget("courier-api-key");
  EXPECT_EQ(read_courier_settings(home_.app()).error().kind, kKeyringAccess);
}

TEST_F(CredentialReadsWithSecretService, ASecretThatIsNotTextIsAKeyringError) {
  home_.write_json(front_end_settings("PioneerApi"));
  // The bytes FF and FE never occur in UTF-8. The store accepts them, and it is the reader that
  // turns them into an error.
  store("pioneer-api-key", "\xFF\xFE key");
  EXPECT_EQ(read_pioneer_api_settings(home_.app()),
            std::unexpected(SettingsError{kKeyringAccess, "Data is not UTF-8 encoded"}));
}

// A bus on which nothing provides the Secret Service.
class CredentialReadsWithoutSecretService : public ::testing::Test, protected CredentialReads {
 protected:
  // No keyring is started on this bus, so opening the store itself fails. The message therefore
  // differs from the one for a missing entry.
  void SetUp() override {
    auto bus = testing::PrivateSessionBus::shared();
    ASSERT_TRUE(bus) << bus.error();
  }
};

TEST_F(CredentialReadsWithoutSecretService, ACompleteFileStillFailsWithTheStorageAccessText) {
  // The file is complete, so the store is the only thing left that can fail.
  home_.write_json(front_end_settings("PioneerApi"));
  const auto& app = home_.app();
  for (const auto& error : {read_courier_settings(app).error(), read_pioneer_api_settings(app).error()}) {
    EXPECT_EQ(error.kind, kKeyringAccess);
    EXPECT_THAT(error.message, StartsWith("Couldn't access platform secure storage: "));
    EXPECT_THAT(display_settings_error(error),
                StartsWith("Error reading from keyring: Couldn't access platform secure storage: "));
  }
}

// The file's own outcomes come before any secret is asked for.
TEST_F(CredentialReadsWithoutSecretService, FileOutcomesComeBeforeTheStore) {
  // Nothing has been written yet, so the settings file is missing.
  EXPECT_EQ(read_courier_settings(home_.app()).error().kind, SettingsError::Kind::FileSystem);
  home_.write("{}");
  // For the same empty object the courier reader has a kind of its own with no message, while the
  // Pioneer reader reports a parsing error.
  EXPECT_EQ(read_courier_settings(home_.app()), std::unexpected(SettingsError{SettingsError::Kind::NotConfigured, ""}));
  EXPECT_EQ(read_pioneer_api_settings(home_.app()),
            std::unexpected(SettingsError{SettingsError::Kind::Parsing, "Pioneer settings not configured"}));
}

}  // namespace
}  // namespace ve::settings
