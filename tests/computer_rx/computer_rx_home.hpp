// A user profile for the ComputerRx loop and commands: the settings file and the
// local database in the application's data folder, the pharmacy's folders, and
// an app that holds the poller state.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "src/platform/desktop/credential_store.hpp"
#include "src/poller/poll_loop.hpp"
#include "tests/computer_rx/pass_bench.hpp"
#include "tests/platform/desktop/session_bus_peers.hpp"
#include "tests/settings/settings_home.hpp"

namespace ve::testing {

struct ComputerRxHome {
  // The front end's file for ComputerRX, pointed at the courier and the pharmacy folders.
  nlohmann::ordered_json settings_file(const std::string& courier_url, const std::string& selection = "ComputerRX") {
    auto file = front_end_settings(selection);
    file["settings"]["courier"]["apiUrl"] = courier_url;
    auto& pharmacy = file["settings"]["pharmacy"]["settings"];
    pharmacy["computerImportExportPath"] = folders.io().string();
    pharmacy["computerSystemDataPath"] = folders.data().string();
    pharmacy["locationDefaults"]["deliveryHistory"] = 7;
    return file;
  }
  void create_database() { database = std::make_unique<MigratedDatabase>(home.folder()); }

  SettingsHome home;  // first: the app below finds its data folder through it
  PassFolders folders;
  std::unique_ptr<MigratedDatabase> database;
  std::shared_ptr<poller::PollerState> poller_state = std::make_shared<poller::PollerState>();
  FakeApp f{{FakeApp::managed(poller_state)}, 4};
};

// gnome-keyring on the private bus for a whole suite, holding the courier key.
class CourierKeyring {
 public:
  static void start() {
    auto started = KeyringDaemon::start();
    if (started)
      daemon_ = std::move(*started);
    else
      error_ = started.error();
  }
  static void stop() { daemon_.reset(); }
  // The daemon's start-up or store failure; empty once the key is saved.
  static std::string store(const std::string& key) {
    if (!daemon_) return error_;
    auto stored =
        platform::secret_service_store()->set(config::identifier, "courier-api-key",
                                              std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
    return stored ? std::string() : stored.error().message;
  }

 private:
  static inline std::unique_ptr<KeyringDaemon> daemon_;
  static inline std::string error_;
};

}  // namespace ve::testing
