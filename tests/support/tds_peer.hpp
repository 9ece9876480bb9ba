// The scripted TDS server of tests/peers/tds_server.py on a free loopback port, with a
// self-signed certificate made for the test; stopped by its PID. Its JSON-lines log
// tells what the client sent.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/files.hpp"
#include "tests/support/peer_process.hpp"
#include "tests/support/startup_wait.hpp"

namespace ve::testing {

// A self-signed certificate for `name` (also its only subject alternative name).
struct SelfSignedCertificate {
  SelfSignedCertificate(const std::filesystem::path& dir, const std::string& name)
      : cert(dir / (name + ".pem")), key(dir / (name + ".key")) {
    std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj '/CN=" + name +
        "' -addext 'subjectAltName=DNS:" + name + "' -keyout '" + key.string() + "' -out '" + cert.string() +
        "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
  }
  std::filesystem::path cert, key;
};

class TdsPeer {
 public:
  enum class Mode { Normal, NoTls, Silent };

  // `script` is the server's JSON script (see tests/peers/tds_server.py).
  TdsPeer(const std::filesystem::path& dir, const SelfSignedCertificate& certificate, const nlohmann::json& script,
          Mode mode = Mode::Normal)
      : log_(dir / ("tds-" + std::to_string(++instances()) + ".jsonl")) {
    auto script_file = log_;
    script_file.replace_extension(".script.json");
    write_text(script_file, script.dump());
    auto server = std::filesystem::path(__FILE__).parent_path().parent_path() / "peers" / "tds_server.py";
    std::vector<std::string> argv = {"/usr/bin/python3",
                                     server.string(),
                                     "--cert",
                                     certificate.cert.string(),
                                     "--key",
                                     certificate.key.string(),
                                     "--script",
                                     script_file.string(),
                                     "--log",
                                     log_.string(),
                                     "--max-seconds",
                                     "300"};
    if (mode == Mode::NoTls) argv.push_back("--no-tls");
    if (mode == Mode::Silent) argv.push_back("--silent");
    process_ = std::make_unique<PeerProcess>(argv);
    // The connection that found the peer ready is in the log before any test's own.
    if (!wait_until([&] { return !events("closed").empty(); }))
      throw std::runtime_error("the TDS peer never logged the connection that found it ready");
  }

  std::uint16_t port() const { return static_cast<std::uint16_t>(process_->port()); }

  // The logged events, in order; only those named `event` when given.
  std::vector<nlohmann::json> events(const std::string& event = "") const {
    std::vector<nlohmann::json> out;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) {
      auto parsed = nlohmann::json::parse(line, nullptr, false);
      if (!parsed.is_discarded() && (event.empty() || parsed["event"] == event)) out.push_back(std::move(parsed));
    }
    return out;
  }

  // The last logged request of the kind ("rpc", "batch", "login").
  nlohmann::json last(const std::string& event) const {
    auto all = events(event);
    return all.empty() ? nlohmann::json() : all.back();
  }

 private:
  static int& instances() {
    static int n = 0;
    return n;
  }

  std::filesystem::path log_;
  std::unique_ptr<PeerProcess> process_;
};

}  // namespace ve::testing
