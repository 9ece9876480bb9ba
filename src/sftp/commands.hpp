// The page's SFTP commands. Each runs as one task; its network work blocks that
// task's thread, bounded by the session time-out. All answer a CommandResponse whose
// error is an SFTPError, except test_sftp_path, which rejects with the bare SFTPError
// when its own registered connection cannot be used.
#pragma once
#include "src/commands/command_table.hpp"

namespace ve::sftp {

// "config" (SFTPConfig); data: the id of the connection kept for later uploads.
commands::CommandResult sftp_connect(const commands::ArgReader& args);

// "settings"; data: the login's current directory on the server, or "". Keeps nothing.
commands::CommandResult test_sftp_connection(const commands::ArgReader& args);

// "settings"; data: whether its folderPath exists. Connects afresh and keeps nothing.
commands::CommandResult test_sftp_path(const commands::ArgReader& args);

// "connectionId", "settings", "data" (rows); data: the remote path of the new file.
commands::CommandResult send_csv_to_sftp(const commands::ArgReader& args);

}  // namespace ve::sftp
