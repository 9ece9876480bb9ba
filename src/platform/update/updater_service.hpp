// The page's updater, "plugin:updater|...":
//   check {}                    -> null, or {rid, currentVersion, version, date, body}
//   download {rid, channel}     -> null once the package is downloaded and its
//                                  signature verified; on the event `channel`:
//                                  {event:"Started", data:{contentLength?}},
//                                  {event:"Progress", data:{chunkLength}}, {event:"Finished"}
//   install {rid}               -> checks the downloaded package again, hands it to
//                                  the install step and ends the program
//   download_and_install {rid, channel}
// Every failure rejects with a text for the user. A package whose signature does
// not verify against the built-in key, or whose signed trusted comment names another
// version than the one offered ("version:x.y.z"), is deleted and never installed.
#pragma once
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "src/platform/shell.hpp"

namespace ve::platform {

struct UpdaterConfig {
  std::string endpoint;  // https address of the manifest
  std::string pubkey;    // Base64 of a minisign public key file; empty: updates are off
  std::string current_version;
  std::string platform;  // the manifest key of this build's package
  std::filesystem::path download_dir;
  std::size_t package_size_limit = std::size_t{1} << 30;
};

// Takes a package whose signature has just been checked; the program ends once it returns.
using InstallStep = std::function<std::expected<void, std::string>(const std::filesystem::path& package)>;

std::unique_ptr<PageService> make_updater_service(UpdaterConfig config, InstallStep install);

}  // namespace ve::platform
