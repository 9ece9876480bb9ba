// The SFTPInstances operations. The lock is held for the map change or look-up only;
// a command keeps its own hold on the session while it works on the network.
#pragma once
#include <memory>
#include <string>

#include "src/sftp/connection.hpp"
#include "src/sftp/sftp_instances.hpp"

namespace ve::sftp {

// Keeps the session under a new random id (a version-4 UUID) and returns the id.
std::string register_session(SFTPInstances& instances, std::shared_ptr<Session> session);
// Null when nothing is kept under `id` (exact, case-sensitive).
std::shared_ptr<Session> find_session(SFTPInstances& instances, const std::string& id);
void remove_session(SFTPInstances& instances, const std::string& id);

}  // namespace ve::sftp
