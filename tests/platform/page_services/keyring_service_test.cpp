/*
 * Tests the page's keyring commands against the Secret Service on a session bus, with a
 * gnome-keyring running, with none, and with one that starts late. Calls go through the page
 * service, and some tests also use the credential store beneath it directly, to see what was
 * really kept. The store and the service are shared-pointer partners: both work on the same
 * entries, found by service name and user. One further test covers arguments alone and starts no
 * keyring.
 */
#include "src/platform/page_services/keyring_service.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/platform/desktop/session_bus_peers.hpp"
#include "tests/platform/page_services/page_call_support.hpp"
#include "tests/support/fake_desktop.hpp"

namespace ve::platform {
namespace {

using nlohmann::json;
using testing::Answer;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Helpers and objects common to both fixtures. It is a plain class, so the fixtures can inherit it
// beside ::testing::Test and differ only in how they prepare the bus.
class KeyringCalls {
 protected:
  Answer call(std::string_view command, json args) { return testing::call_service(*service_, *f_.app, command, args); }
  // Fills in this application's own service name, the one the commands accept; extra carries the
  // password or secret of the set commands.
  json entry(std::string user, json extra = json::object()) {
    extra["service"] = f_.config.identifier;
    extra["user"] = std::move(user);
    return extra;
  }

  testing::FakeApp f_;
  // Declared before service_, which is built from it. Tests keep using store_ to look past the
  // service's checks.
  std::shared_ptr<CredentialStore> store_ = secret_service_store();
  std::unique_ptr<PageService> service_ = make_keyring_service(store_);
};

// One unlocked gnome-keyring for the whole suite; each test uses its own user names.
class KeyringWithSecretService : public ::testing::Test, protected KeyringCalls {
 protected:
  static void SetUpTestSuite() {
    auto started = testing::KeyringDaemon::start();
    if (started)
      keyring_ = std::move(*started);
    else
      start_error_ = started.error();
  }
  // The daemon object goes at the end of the suite and not at program exit, since the fixture
  // further down needs a bus on which nothing provides the Secret Service.
  static void TearDownTestSuite() { keyring_.reset(); }
  void SetUp() override { ASSERT_TRUE(keyring_) << start_error_; }

  static inline std::unique_ptr<testing::KeyringDaemon> keyring_;
  static inline std::string start_error_;
};

TEST_F(KeyringWithSecretService, PasswordRoundTripAbsentReadsAsNull) {
  // Relies on no earlier test of the suite having stored this user name, because the keyring is
  // shared.
  EXPECT_EQ(call("get_password", entry("courier-api-key")).value, nullptr);
  // The page writes blank keys too; they must read back as "" and not as absent.
  for (const std::string password : {"s3cr\u00e9t \u20ac", "", "replaced"}) {
    Answer set = call("set_password", entry("courier-api-key", {{"password", password}}));
    ASSERT_TRUE(set.resolved) << set.value;
    EXPECT_EQ(set.value, nullptr);
    // Each round overwrites the entry of the round before, so the loop also shows that setting
    // twice replaces the value.
    Answer got = call("get_password", entry("courier-api-key"));
    EXPECT_TRUE(got.resolved);
    EXPECT_EQ(got.value, password);
  }
}

TEST_F(KeyringWithSecretService, SecretBytesRoundTripAndDelete) {
  // The empty list must come back as [] and not as null, which would mean absent. The second list
  // has zeros and bytes that do not form valid text.
  for (const json& bytes : {json::array(), json{0, 255, 10, 0, 128}}) {
    ASSERT_TRUE(call("set_secret", entry("blob", {{"secret", bytes}})).resolved);
    EXPECT_EQ(call("get_secret", entry("blob")).value, bytes);
  }

  // The entry still holds 0, 255, 10, 0, 128 from the loop's last round. The byte 255 never occurs
  // in UTF-8, so reading it as a password must be rejected, not altered to fit.
  Answer as_text = call("get_password", entry("blob"));
  EXPECT_FALSE(as_text.resolved);
  EXPECT_EQ(as_text.value, "Data is not UTF-8 encoded");

  EXPECT_TRUE(call("delete_secret", entry("blob")).resolved);
  EXPECT_EQ(call("get_secret", entry("blob")).value, nullptr);
  // Reading an absent entry gives null, but deleting one is an error. Using delete_password after
  // delete_secret also shows that both commands mean the same entry.
  Answer again = call("delete_password", entry("blob"));
  EXPECT_FALSE(again.resolved);
  EXPECT_EQ(again.value, "No matching entry found in secure storage");
}

// What the page stores is what the backend's settings readers find.
TEST_F(KeyringWithSecretService, PageEntriesAreTheBackendsEntries) {
  ASSERT_TRUE(call("set_password", entry("pioneer-api-key", {{"password", "shared-key"}})).resolved);
  // Reads through the store, past the page service, with the same identifier and user name.
  auto text = get_text(*store_, f_.config.identifier, "pioneer-api-key");
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text, "shared-key");

  auto missing = get_text(*store_, f_.config.identifier, "never-saved");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, CredentialError::Kind::NotFound);
  EXPECT_EQ(missing.error().message, "No matching entry found in secure storage");
}

TEST_F(KeyringWithSecretService, OtherServicesAreRefusedAndStayUntouched) {
  const std::string other = "org.example.other-app";
  const std::string theirs = "their secret";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(theirs.data());
  // Written straight to the store, since the service would refuse this name. Without an existing
  // entry, the check at the end could not show that it was left alone.
  ASSERT_TRUE(store_->set(other, "user", std::span(bytes, theirs.size())));

  // One set of arguments has the keys for all six commands, so none can be rejected for a missing
  // key and the service name is the only reason left.
  const json args = {{"service", other}, {"user", "user"}, {"password", "mine"}, {"secret", {1, 2}}};
  for (const char* command :
       {"get_password", "set_password", "delete_password", "get_secret", "set_secret", "delete_secret"}) {
    Answer a = call(command, args);
    EXPECT_FALSE(a.resolved) << command;
    EXPECT_EQ(a.value, "credential service \"org.example.other-app\" is not this application's") << command;
  }
  auto still = get_text(*store_, other, "user");
  ASSERT_TRUE(still) << still.error().message;
  EXPECT_EQ(*still, theirs);
  // The keyring outlives this test, so the foreign entry is taken out again.
  ASSERT_TRUE(store_->remove(other, "user"));
}

TEST(KeyringArguments, BadArgumentsAreRefusedNamingTheKey) {
  struct Case {
    const char* command;
    json args;
    std::string text;
  };
  testing::FakeApp f;
  const std::string id = f.config.identifier;
  auto service = make_keyring_service(secret_service_store());
  // Each case has one flaw, and the expected texts speak of arguments, so the calls must be
  // refused before the store is asked. "ping" comes with a complete service and user, which leaves
  // the command itself as the reason.
  for (const Case& c : std::vector<Case>{
           {"get_password",
            {{"service", id}},
            "invalid args `user` for command `get_password`: command get_password missing required key user"},
           {"get_password",
            {{"user", "u"}},
            "invalid args `service` for command `get_password`: command get_password missing required key service"},
           {"set_password",
            {{"service", id}, {"user", "u"}},
            "invalid args `password` for command `set_password`: command set_password missing required key password"},
           {"set_password",
            {{"service", id}, {"user", "u"}, {"password", 5}},
            "invalid args `password` for command `set_password`: invalid type: integer `5`, expected a string"},
           {"set_secret",
            {{"service", id}, {"user", "u"}, {"secret", {1, 256}}},
            "invalid args `secret` for command `set_secret`: invalid value: integer `256`, expected u8"},
           {"set_secret",
            {{"service", id}, {"user", "u"}, {"secret", "AQI="}},
            R"(invalid args `secret` for command `set_secret`: invalid type: string "AQI=", expected a sequence)"},
           {"ping", {{"service", id}, {"user", "u"}}, "keyring command ping is not supported"},
       }) {
    Answer a = testing::call_service(*service, *f.app, c.command, c.args);
    EXPECT_FALSE(a.resolved) << c.args;
    EXPECT_EQ(a.value, c.text) << c.args;
  }
}

// A bus with nothing providing the Secret Service: every call fails with the
// clear text, and nothing is kept anywhere else instead.
class KeyringWithoutSecretService : public ::testing::Test, protected KeyringCalls {
 protected:
  void SetUp() override {
    auto bus = testing::PrivateSessionBus::shared();
    // A failed assertion in SetUp keeps the test body from running, so no test goes on without the
    // private bus.
    ASSERT_TRUE(bus) << bus.error();
  }
};

TEST_F(KeyringWithoutSecretService, CallsFailWithTheStorageAccessText) {
  for (const auto& [command, args] : std::vector<std::pair<const char*, json>>{
           {"get_password", entry("courier-api-key")},
           {"set_password", entry("courier-api-key", {{"password", "k"}})},
           {"get_secret", entry("blob")},
           {"delete_password", entry("courier-api-key")},
       }) {
    Answer a = call(command, args);
    EXPECT_FALSE(a.resolved) << command;
    ASSERT_TRUE(a.value.is_string()) << command;
    // The prefix is the fixed part of the message; the bus name in the rest tells the user which
    // service could not be reached.
    EXPECT_THAT(a.value.get<std::string>(), StartsWith("Couldn't access platform secure storage: ")) << command;
    EXPECT_THAT(a.value.get<std::string>(), HasSubstr("org.freedesktop.secrets")) << command;
  }
  auto direct = store_->get(f_.config.identifier, "courier-api-key");
  ASSERT_FALSE(direct);
  // The kind sets this apart from NotFound: a missing keyring must not look like a key that was
  // never saved.
  EXPECT_EQ(direct.error().kind, CredentialError::Kind::NoStorageAccess);
}

// The keyring may come up after the program, or be restarted under it.
TEST_F(KeyringWithoutSecretService, AKeyringStartedOrRestartedLaterIsFound) {
  // The first call fails with no keyring present. The same store and service are used for
  // everything below, so that failure must not stick to them.
  EXPECT_FALSE(call("get_password", entry("late")).resolved);
  // The daemon lives for one round, so the second round meets a new one through objects that have
  // already talked to the first. Each round stores the value before reading it and so does not
  // depend on entries outliving a daemon.
  for (int daemon = 0; daemon < 2; ++daemon) {
    auto keyring = testing::KeyringDaemon::start();
    ASSERT_TRUE(keyring) << keyring.error();
    Answer set = call("set_password", entry("late", {{"password", "p"}}));
    EXPECT_TRUE(set.resolved) << "daemon " << daemon << ": " << set.value;
    EXPECT_EQ(call("get_password", entry("late")).value, "p") << "daemon " << daemon;
  }
}

}  // namespace
}  // namespace ve::platform
