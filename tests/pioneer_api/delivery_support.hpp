// What the proof-of-delivery and shipment poller tests share: the recording
// PioneerRx peer and a courier stand-in on the same test CA, an unlocked keyring
// holding both keys, and a user profile whose settings point at the two peers.
#pragma once
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "src/platform/desktop/credential_store.hpp"
#include "src/settings/settings_readers.hpp"
#include "tests/pioneer_api/command_support.hpp"
#include "tests/platform/desktop/session_bus_peers.hpp"
#include "tests/settings/settings_home.hpp"
#include "tests/support/courier_stub.hpp"

namespace ve::testing {

inline constexpr const char* kSharedKey = "shared-secret";
inline constexpr const char* kCourierKey = "courier-key-1";
inline constexpr const char* kApiUser = "emp-17";
inline constexpr const char* kProcessPath = "/api/enterprise/method/process";

class DeliveryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto started = KeyringDaemon::start();
    if (started)
      keyring_ = std::move(*started);
    else
      keyring_error_ = started.error();
  }
  static void TearDownTestSuite() { keyring_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(keyring_) << keyring_error_;
    store_secret("pioneer-api-key", kSharedKey);
    store_secret("courier-api-key", kCourierKey);
    save_settings(pioneer().origin() + "/api/v2?x=1#top");
    (void)pioneer().received();
    (void)courier().received();
  }

  static void store_secret(const std::string& user, std::string_view secret) {
    auto stored = platform::secret_service_store()->set(
        std::string(config::identifier), user,
        std::span(reinterpret_cast<const std::uint8_t*>(secret.data()), secret.size()));
    ASSERT_TRUE(stored) << stored.error().message;
  }
  void save_settings(const std::string& pioneer_url) {
    auto file = front_end_settings("PioneerApi");
    file["settings"]["courier"]["apiUrl"] = courier().origin();
    file["settings"]["pharmacy"]["settings"]["apiUrl"] = pioneer_url;
    file["settings"]["pharmacy"]["settings"]["apiUser"] = kApiUser;
    home_.write_json(file);
  }
  settings::CourierSettings courier_settings() const { return {courier().origin(), kCourierKey}; }

  static PioneerPeer& pioneer() { return PioneerWorld::get().peer; }
  static CourierStub& courier() {
    static CourierStub stub(PioneerWorld::get().certificates);
    return stub;
  }

  static inline std::unique_ptr<KeyringDaemon> keyring_;
  static inline std::string keyring_error_;
  SettingsHome home_;
  FakeApp app_{{}, 2};
};

}  // namespace ve::testing
