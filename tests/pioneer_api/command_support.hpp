// What the PioneerRx command tests share: one recording PioneerRx peer and one
// peer whose certificate nobody trusts, started once per test process; the calls
// dispatched as the page makes them; the commands' log lines.
#pragma once
#include <stdlib.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/lib/commands/dispatcher.hpp"
#include "tests/lib/commands/reply_log.hpp"
#include "tests/pioneer_api/pioneer_peer.hpp"
#include "tests/support/fake_desktop.hpp"
#include "tests/support/files.hpp"
#include "tests/support/https_peer.hpp"

namespace ve::testing {

struct PioneerWorld {
  static PioneerWorld& get() {
    static PioneerWorld world;
    // Other suites point SSL_CERT_FILE elsewhere and unset it when done.
    setenv("SSL_CERT_FILE", world.certificates.ca.c_str(), 1);
    return world;
  }

  TempFolder folder;
  TestCertificates certificates{folder.path()};
  PioneerPeer peer{certificates};
  HttpsPeer untrusted{certificates.stranger_cert, certificates.stranger_key};
};

// The call's one answer, "resolve <json>" or "reject <json>".
inline std::string call_command(FakeApp& app, const std::string& command, nlohmann::json args) {
  ReplyLog log;
  if (!lib::commands::dispatch_command(lib::commands::CommandCall{command, std::move(args), log.reply(), app.app}))
    return "not a command";
  if (!log.wait_for(1)) return "no answer";
  return log.outcome();
}

// The messages of the lines of one target (the PioneerRx commands' unless named),
// each after its level: "ERROR [PioneerAPI]…".
inline std::vector<std::string> pioneer_log_lines(
    const std::string& text, std::string_view of_target = "vazazovid_urirudav_uri::pioneer_api::commands") {
  const std::string target = "[" + std::string(of_target) + "][";
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const auto end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    const auto at = line.find(target);
    if (at == std::string::npos) continue;
    const auto level = at + target.size();
    const auto close = line.find("] ", level);
    lines.push_back(line.substr(level, close - level) + " " + line.substr(close + 2));
  }
  return lines;
}

}  // namespace ve::testing
