// OpenSSH's sshd on 127.0.0.1 as the SFTP server of the tests: its own config, a host
// key made for the run, and a system user with a password, removed afterwards. It
// needs root (useradd, /run/sshd); the tests skip where that is missing.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/files.hpp"

namespace ve::testing {

// Why the peer cannot run on this machine, or nothing.
std::optional<std::string> sshd_unavailable();

// A loopback port that nothing listened on a moment ago.
std::expected<std::uint16_t, std::string> unused_port();

// A login for the run: a fresh name, a random password and a home folder.
class TestUser {
 public:
  static std::expected<std::unique_ptr<TestUser>, std::string> create();
  ~TestUser();  // removes the user and its home

  std::string name, password;
  std::filesystem::path home;
  uid_t uid = 0;
  gid_t gid = 0;

 private:
  TestUser() = default;
};

struct SshdOptions {
  bool sftp = true;  // off: the server refuses the SFTP subsystem
  // The largest file the server's processes may write, when set.
  std::optional<std::uint64_t> file_size_limit;
};

class SshdPeer {
 public:
  static std::expected<std::unique_ptr<SshdPeer>, std::string> start(const TestUser& user, SshdOptions options = {});
  ~SshdPeer();  // stops the server

  std::uint16_t port() const { return port_; }
  // Stops and starts again on the same port with a host key made anew.
  std::expected<void, std::string> restart_with_new_host_key();
  // Its current host key as ssh-keygen -l shows it: "SHA256:…".
  std::string host_key_fingerprint() const;
  // What the server logged so far.
  std::string log() const { return read_text(folder_.path() / "sshd.log"); }

 private:
  SshdPeer(const TestUser& user, SshdOptions options) : user_(user), options_(options) {}
  std::expected<void, std::string> launch();
  void stop();

  const TestUser& user_;
  SshdOptions options_;
  TempFolder folder_;
  std::uint16_t port_ = 0;
  pid_t pid_ = -1;
  int generation_ = 0;
  std::filesystem::path key_;
};

}  // namespace ve::testing
