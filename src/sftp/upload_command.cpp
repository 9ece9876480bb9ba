// send_csv_to_sftp: a shipping-status file written over a kept connection.
#include <string>

#include "src/commands/command_response.hpp"
#include "src/platform/log/log.hpp"
#include "src/sftp/commands.hpp"
#include "src/sftp/registry.hpp"
#include "src/sftp/sftp_channel.hpp"
#include "src/sftp/shipping_csv.hpp"
#include "src/sftp/upload_path.hpp"

namespace ve::sftp {
namespace {

constexpr std::string_view kTarget = "vazazovid_urirudav_uri::sftp::commands";
// Octal: the owner may read and write, everyone else only read.
constexpr long kFileMode = 0644;

// One failure told twice: log_line goes to the log, message goes back in the command's response.
struct Failure {
  std::string log_line;
  std::string message;
};

// Builds the whole file in memory, header first and then one shipping_csv_line per row. With no
// rows the text is the header alone. Rows are logged counting from 1, so the first of three reads
// "1/3".
std::string build_file(const std::vector<CsvForScriptPro>& rows, const log::VerboseLog& log) {
  std::string text(shipping_csv_header());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    log.info("send_csv_to_sftp: writing row " + std::to_string(i + 1) + "/" + std::to_string(rows.size()) +
             " - batch=" + row.BatchIdentifier + " tracking=" + row.TrackingNumber);
    text += shipping_csv_line(row);
  }
  return text;
}

// A file that was not written whole must not stay behind for ScriptPro to pick up.
void remove_partial(SftpChannel& channel, const std::string& path, const log::VerboseLog& log) {
  // A failed removal is only logged, so the caller still reports the write error that led here.
  auto removed = channel.remove(path);
  if (!removed)
    log.error("send_csv_to_sftp: could not remove the partial file at " + path + ": " + removed.error().structured());
}

// Finds the kept session, opens a channel on it, creates the file, writes it and closes it,
// stopping at the first step that fails. Success returns the full remote path, which the command
// passes on as its result.
std::expected<std::string, Failure> upload(SFTPInstances& instances, const std::string& id, const std::string& folder,
                                           const std::string& text, const log::VerboseLog& log) {
  auto session = find_session(instances, id);
  if (!session)
    return std::unexpected(Failure{"send_csv_to_sftp: no instance found for connection_id = " + id,
                                   "No active SFTP connection found for id: " + id});
  auto channel = SftpChannel::open(std::move(session));
  if (!channel) {
    const std::string error = channel.error().structured();
    return std::unexpected(
        Failure{"send_csv_to_sftp: sftp subsystem error: " + error, "Failed to open SFTP subsystem: " + error});
  }

  // The stamp differs for each upload of this process, so two uploads to one folder get different
  // names.
  const std::string name = shipping_status_file_name(unique_upload_millis());
  const std::string path = remote_upload_path(folder, name);
  auto file = channel->create(path, kFileMode);
  if (!file) {
    const std::string error = path + ": " + file.error().structured();
    return std::unexpected(Failure{"send_csv_to_sftp: failed to create remote file at " + error,
                                   "Failed to create remote file at " + error});
  }
  // This one result carries the outcome of both the write and the close, so that either failure
  // takes the same path through the removal below.
  auto written = file->write_all(text);
  // Writes may be acknowledged late: the close can be the first to report a failure.
  if (written) {
    if (auto closed = file->close(); !closed) written = std::unexpected(write_error_text(closed.error()));
  }
  // The file is closed before it is removed. The result of that close is dropped, because the
  // error already in hand is the one to report.
  if (!written) {
    (void)file->close();
    remove_partial(*channel, path, log);
    return std::unexpected(Failure{"send_csv_to_sftp: failed to write bytes to remote file: " + written.error(),
                                   "Failed to write to remote file: " + written.error()});
  }
  log.info("Uploaded " + name + " to the server at " + path);
  return path;
}

}  // namespace

// Failures leave by two routes. An argument or state that cannot be read returns the reader's own
// error as the unexpected value, before anything is sent; a failed upload is logged and returned
// as an ordinary response holding an SFTPError.
commands::CommandResult send_csv_to_sftp(const commands::ArgReader& args) {
  auto id = args.text("connectionId");
  if (!id) return std::unexpected(id.error());
  auto settings = args.record("settings", decode_scriptpro_settings);
  if (!settings) return std::unexpected(settings.error());
  auto rows = args.records("data", decode_csv_row);
  if (!rows) return std::unexpected(rows.error());
  auto instances = args.state<SFTPInstances>();
  if (!instances) return std::unexpected(instances.error());
  // The log can only be made once the settings are decoded, since they say whether it is verbose.
  const log::VerboseLog log(kTarget, settings->verboseLogging);

  // The text is complete before the upload starts, so no remote file stands open while rows are
  // being formatted.
  const std::string text = build_file(*rows, log);
  auto uploaded = upload(*instances, *id, settings->folderPath, text, log);
  if (!uploaded) {
    log.error(uploaded.error().log_line);
    return commands::CommandResponse<std::string, SFTPError>::error(
               SFTPError::connection(std::move(uploaded.error().message)))
        .to_json();
  }
  return commands::CommandResponse<std::string, SFTPError>::success(std::move(*uploaded)).to_json();
}

}  // namespace ve::sftp
