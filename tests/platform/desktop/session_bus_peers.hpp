// Real desktop-bus peers for tests: a private session bus without service
// activation, and a Secret Service (gnome-keyring) on it, unlocked.
#pragma once
#include <sys/types.h>

#include <expected>
#include <memory>
#include <string>

#include "tests/support/files.hpp"

namespace ve::testing {

// Started on first use and made this process's session bus for the rest of the
// run (DBUS_SESSION_BUS_ADDRESS); stopped when the process ends.
class PrivateSessionBus {
 public:
  static std::expected<PrivateSessionBus*, std::string> shared();
  ~PrivateSessionBus();

  const std::string& address() const { return address_; }
  // Whether the name has an owner on this bus now.
  bool has_owner(const std::string& name) const;

 private:
  PrivateSessionBus() = default;
  TempFolder folder_;
  pid_t pid_ = -1;
  std::string address_;
};

// gnome-keyring-daemon with only its Secret Service, on the shared bus, its
// login collection made and unlocked from a pipe; killed when destroyed.
class KeyringDaemon {
 public:
  static std::expected<std::unique_ptr<KeyringDaemon>, std::string> start();
  ~KeyringDaemon();

 private:
  KeyringDaemon() = default;
  TempFolder folder_;
  pid_t pid_ = -1;
};

}  // namespace ve::testing
