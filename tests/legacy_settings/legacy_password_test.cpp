// The predecessor's secrets through `get_legacy_password`, against a real Secret
// Service (gnome-keyring on a private bus).
#include "src/legacy_settings/legacy_password.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "src/lib/page_calls.hpp"
#include "src/platform/desktop/credential_store.hpp"
#include "tests/lib/commands/reply_log.hpp"
#include "tests/platform/desktop/session_bus_peers.hpp"
#include "tests/support/fake_desktop.hpp"

namespace ve::legacy_settings {
namespace {

constexpr const char* kApiTarget = "LumoCourierApp/lumo_api";
constexpr const char* kSqlTarget = "LumoCourierApp/lumo_mssql";
constexpr const char* kUser = "lumo_mssql";

// One keyring daemon serves the whole suite, so whatever a test stores is still there when the
// next one runs. The tests stay independent through the removals in SetUp.
class LegacyPassword : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A failed start is kept as text rather than thrown. Each test then stops at the assertion in
    // SetUp and prints the reason.
    auto started = testing::KeyringDaemon::start();
    if (started)
      keyring_ = std::move(*started);
    else
      start_error_ = started.error();
  }
  static void TearDownTestSuite() { keyring_.reset(); }
  void SetUp() override {
    ASSERT_TRUE(keyring_) << start_error_;
    // Only these three targets under kUser are removed, and the result is dropped because an
    // absent entry is normal here. An entry stored under another user must be removed by the test
    // that made it.
    for (const char* target : {kApiTarget, kSqlTarget, "other"}) (void)store_->remove(target, kUser);
  }

  void store(std::string_view target, std::string_view user, std::string_view secret) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(secret.data());
    auto stored = store_->set(target, user, std::span(bytes, secret.size()));
    // A fatal assertion in a helper returns only from the helper. The test is marked failed, but
    // its body goes on after the call.
    ASSERT_TRUE(stored) << stored.error().message;
  }
  // The reply comes back as one string that begins with "resolve" or "reject", so a test compares
  // outcome and payload together.
  std::string call(const std::string& args) {
    testing::ReplyLog log;
    lib::route_page_call(*app_.app, "get_legacy_password", args, log.reply());
    if (!log.wait_for(1)) return "no answer";
    return log.outcome();
  }
  // Both values are pasted into the JSON unescaped, so they must not hold quotes or backslashes.
  static std::string args(std::string_view target, std::string_view user = kUser) {
    return R"({"target":")" + std::string(target) + R"(","user":")" + std::string(user) + R"("})";
  }

  static inline std::unique_ptr<testing::KeyringDaemon> keyring_;
  static inline std::string start_error_;
  std::shared_ptr<platform::CredentialStore> store_ = platform::secret_service_store();
  testing::FakeApp app_;
};

const std::string kNoEntry =
    R"(resolve {"status":"error","error":{"type":"keyringAccess","message":"No matching entry found in secure storage"}})";

TEST_F(LegacyPassword, TheTwoImportedEntriesAnswerTheirSecretAsStored) {
  store(kApiTarget, kUser, "ck-17 \u00e9\u20ac ");
  // The explicit length of 4 keeps the two zero bytes. Built from the bare literal, the view would
  // end at "pw".
  store(kSqlTarget, kUser, std::string_view("pw\0\0", 4));
  EXPECT_EQ(call(args(kApiTarget)), R"(resolve {"status":"success","data":"ck-17 é€ "})");
  EXPECT_EQ(call(args(kSqlTarget)), R"(resolve {"status":"success","data":"pw\u0000\u0000"})");
  // An empty secret replaces the first one and must still answer as a success, distinct from a
  // missing entry.
  store(kApiTarget, kUser, "");
  EXPECT_EQ(call(args(kApiTarget)), R"(resolve {"status":"success","data":""})");
}

TEST_F(LegacyPassword, AnythingElseIsAnEntryThatDoesNotExist) {
  EXPECT_EQ(call(args(kApiTarget)), kNoEntry);  // allowed, but never stored

  // Stored, but not one the importer reads: the page cannot reach it.
  store("other", kUser, "secret");
  store(kApiTarget, "someone", "secret");
  // The first two pairs were stored just above, so their answer cannot come from an empty store.
  // They get the same text as an entry that was never stored.
  for (const auto& a : {args("other"), args(kApiTarget, "someone"), args("lumocourierapp/lumo_api"),
                        args("LumoCourierApp/lumo_api "), args("LumoCourierApp/lumo_api", "LUMO_MSSQL")}) {
    SCOPED_TRACE(a);
    EXPECT_EQ(call(a), kNoEntry);
  }
  (void)store_->remove(kApiTarget, "someone");
}

TEST_F(LegacyPassword, SecretsThatAreNotTextAreConversionErrors) {
  // The index is where the bad sequence starts. In "key\xE2\x82" the text ends inside a sequence
  // begun at 3, so it is incomplete; in "ab\xE2\x82x" the x breaks it after two good bytes, so it
  // is invalid.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\xFF", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"key\xE2\x82", "incomplete utf-8 byte sequence from index 3"},
      {"ab\xE2\x82x", "invalid utf-8 sequence of 2 bytes from index 2"},
      {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xF0\x9F\x98", "incomplete utf-8 byte sequence from index 0"},
  };
  for (const auto& [secret, message] : cases) {
    SCOPED_TRACE(message);
    store(kSqlTarget, kUser, secret);
    EXPECT_EQ(call(args(kSqlTarget)),
              R"(resolve {"status":"error","error":{"type":"utf8Conversion","message":")" + message + R"("}})");
  }
}

TEST_F(LegacyPassword, MissingArgumentsAreRefusedBeforeTheStoreIsAsked) {
  EXPECT_EQ(
      call("{}"),
      R"(reject "invalid args `target` for command `get_legacy_password`: command get_legacy_password missing required key target")");
  EXPECT_EQ(
      call(R"({"target":"LumoCourierApp/lumo_api"})"),
      R"(reject "invalid args `user` for command `get_legacy_password`: command get_legacy_password missing required key user")");
  // The first 47 characters end just after "get_", so the wording of the type error itself is left
  // open.
  EXPECT_EQ(call(R"({"target":1,"user":"lumo_mssql"})").substr(0, 47),
            R"(reject "invalid args `target` for command `get_)");
}

}  // namespace
}  // namespace ve::legacy_settings
