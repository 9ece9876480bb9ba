// sftp_connect, test_sftp_connection and test_sftp_path.
#include <string>

#include "src/commands/command_response.hpp"
#include "src/platform/desktop/folder_dialog.hpp"
#include "src/platform/log/log.hpp"
#include "src/sftp/commands.hpp"
#include "src/sftp/registry.hpp"
#include "src/sftp/sftp_channel.hpp"

namespace ve::sftp {
namespace {

constexpr std::string_view kConnectionTarget = "vazazovid_urirudav_uri::sftp::connection";
constexpr std::string_view kCommandsTarget = "vazazovid_urirudav_uri::sftp::commands";

using TextResponse = commands::CommandResponse<std::string, SFTPError>;
using FlagResponse = commands::CommandResponse<bool, SFTPError>;

// The session enters the registry only after the login has gone through, so a failed attempt
// leaves no entry behind. The map then takes over the shared pointer and the caller is left with
// the id.
std::expected<std::string, SFTPError> connect_and_register(SFTPInstances& instances, const SFTPConfig& config) {
  auto session = open_ssh_session(config, default_session_options());
  if (!session) return std::unexpected(std::move(session.error()));
  return register_session(instances, std::move(*session));
}

// Removes the path test's own entry on every way out.
class Registered {
 public:
  Registered(SFTPInstances& instances, std::string id) : instances_(instances), id_(std::move(id)) {}
  // Drops the registry's hold only: a command that has already looked the session up keeps it
  // alive until it finishes. An id that is already gone is passed over by remove_session.
  ~Registered() { remove_session(instances_, id_); }
  const std::string& id() const { return id_; }

 private:
  SFTPInstances& instances_;
  std::string id_;
};

}  // namespace

commands::CommandResult sftp_connect(const commands::ArgReader& args) {
  auto config = args.record("config", decode_sftp_config);
  if (!config) return std::unexpected(config.error());
  auto instances = args.state<SFTPInstances>();
  if (!instances) return std::unexpected(instances.error());
  // A failed connection is an answer here, not a rejected command: the SFTPError travels inside
  // the response, while argument and state errors were returned as unexpected above.
  return TextResponse(connect_and_register(*instances, *config)).to_json();
}

commands::CommandResult test_sftp_connection(const commands::ArgReader& args) {
  auto settings = args.record("settings", decode_scriptpro_settings);
  if (!settings) return std::unexpected(settings.error());
  const std::string& host = settings->server.serverHost;

  SessionOptions options = default_session_options();
  options.create_failure = "Failed to create SSH session. Error as follows: no other error listed";
  auto session = open_ssh_session(settings->server, options);
  if (!session) return TextResponse::error(std::move(session.error())).to_json();
  auto authenticated = (*session)->authenticated();
  // A failed query and a plain "no" both end here, since value_or turns a library error into false
  // and its text is dropped.
  if (!authenticated.value_or(false))
    return TextResponse::error(SFTPError::authentication("Authentication failed")).to_json();

  // The channel takes its own hold on the session, so its shutdown on return finds the session
  // still alive.
  auto channel = SftpChannel::open(*session);
  if (!channel) return TextResponse::error(SFTPError::connection(channel.error().text())).to_json();
  auto resolved = channel->realpath(".");
  // A failed realpath does not fail the test; the response is then a success with an empty path.
  const std::string path = resolved ? platform::path_text(*resolved) : std::string();
  const log::VerboseLog log(kConnectionTarget, settings->verboseLogging);
  log.info("Connected to " + host);
  log.info("The current directory is " + path);
  log.info("Closed connection to " + host);
  return TextResponse::success(path).to_json();
}

commands::CommandResult test_sftp_path(const commands::ArgReader& args) {
  auto settings = args.record("settings", decode_scriptpro_settings);
  if (!settings) return std::unexpected(settings.error());
  auto instances = args.state<SFTPInstances>();
  if (!instances) return std::unexpected(instances.error());
  const log::VerboseLog log(kCommandsTarget, settings->verboseLogging);
  const std::string& host = settings->server.serverHost;
  const std::string& folder = settings->folderPath;

  log.info("test_sftp_path: attempting connection to " + host);
  auto id = connect_and_register(*instances, settings->server);
  if (!id) return FlagResponse::error(std::move(id.error())).to_json();
  // Declared before the channel, hence destroyed after it: the channel shuts down first, then the
  // entry goes, which frees the session unless another command holds it.
  Registered entry(*instances, std::move(*id));

  auto session = find_session(*instances, entry.id());
  // This error and the next reject the command with the bare SFTPError record, unlike a failed
  // login, which FlagResponse wraps.
  if (!session) return std::unexpected(nlohmann::ordered_json(SFTPError::connection("Instance not found")));
  auto channel = SftpChannel::open(std::move(session));
  if (!channel)
    return std::unexpected(nlohmann::ordered_json(
        SFTPError::connection("Failed to create SFTP session: " + channel.error().structured())));

  // Asked only for the log: a quiet run saves the round trip.
  if (log.verbose()) {
    auto resolved = channel->realpath(".");
    // Both lines are logged only when turning the server's bytes into text changes nothing;
    // otherwise the test goes on without them.
    if (resolved && platform::path_text(*resolved) == *resolved) {
      log.info("Connected to " + host);
      log.info("The current directory is " + *resolved);
    }
  }
  // Any stat failure counts as absent, so a refused permission or a time-out also gives a
  // successful response holding false.
  const bool exists = channel->stat(folder).has_value();
  log.info(exists ? "Path " + folder + " exists" : "Path " + folder + " does NOT exist");
  log.info("Closed connection to " + host);
  return FlagResponse::success(exists).to_json();
}

}  // namespace ve::sftp
