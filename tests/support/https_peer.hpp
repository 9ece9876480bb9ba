// Real TLS peers for HTTP client tests: a test CA and certificates made with the
// openssl CLI, the loopback servers of tests/peers, and a bare listener that tells
// whether anything tried to connect.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/support/files.hpp"
#include "tests/support/peer_process.hpp"

namespace ve::testing {

// A CA the tests trust, a server certificate from it for the given host, and a
// certificate for the same host from a CA nobody trusts.
class TestCertificates {
 public:
  explicit TestCertificates(const std::filesystem::path& dir, const std::string& host = "api.localhost")
      : ca(dir / "ca.pem"),
        server_cert(dir / "server.pem"),
        server_key(dir / "server.key"),
        stranger_cert(dir / "stranger.pem"),
        stranger_key(dir / "stranger.key") {
    write_text(dir / "server.ext",
               "subjectAltName=DNS:" + host + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    make_ca("ve test CA", dir / "ca.key", ca);
    make_ca("stranger CA", dir / "stranger-ca.key", dir / "stranger-ca.pem");
    make_leaf(dir, host, ca, dir / "ca.key", server_key, server_cert);
    make_leaf(dir, host, dir / "stranger-ca.pem", dir / "stranger-ca.key", stranger_key, stranger_cert);
  }

  std::filesystem::path ca, server_cert, server_key, stranger_cert, stranger_key;

 private:
  static void run(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) throw std::runtime_error("failed: " + command);
  }
  static std::string q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

  static void make_ca(const std::string& name, const std::filesystem::path& key, const std::filesystem::path& cert) {
    run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj '/CN=" + name +
        "' -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign -keyout " + q(key) +
        " -out " + q(cert));
  }
  static void make_leaf(const std::filesystem::path& dir, const std::string& host, const std::filesystem::path& ca,
                        const std::filesystem::path& ca_key, const std::filesystem::path& key,
                        const std::filesystem::path& cert) {
    auto csr = dir / "leaf.csr";
    run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj '/CN=" + host + "' -keyout " +
        q(key) + " -out " + q(csr));
    run("openssl x509 -req -days 2 -in " + q(csr) + " -CA " + q(ca) + " -CAkey " + q(ca_key) +
        " -set_serial 1 -extfile " + q(dir / "server.ext") + " -out " + q(cert));
  }
};

// A server script of tests/peers (https_server.py unless named) on a free loopback
// port; stopped by its PID.
class HttpsPeer {
 public:
  HttpsPeer(const std::filesystem::path& cert, const std::filesystem::path& key,
            const std::string& script_name = "https_server.py")
      : process_({"/usr/bin/python3",
                  (std::filesystem::path(__FILE__).parent_path().parent_path() / "peers" / script_name).string(),
                  cert.string(), key.string()}) {}

  int port() const { return process_.port(); }

 private:
  PeerProcess process_;
};

// A loopback port that accepts nothing itself; tells whether a client tried to connect.
class SilentListener {
 public:
  SilentListener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd_, 8) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::runtime_error("cannot listen on loopback");
    port_ = ntohs(addr.sin_port);
  }
  ~SilentListener() { close(fd_); }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  int port() const { return port_; }
  bool was_contacted(std::chrono::milliseconds within = std::chrono::milliseconds(300)) const {
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, static_cast<int>(within.count())) > 0;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace ve::testing
