#include "src/sftp/registry.hpp"

#include <mutex>
#include <shared_mutex>
#include <utility>

#include "src/db/sql_server/connection_id.hpp"

namespace ve::sftp {

std::string register_session(SFTPInstances& instances, std::shared_ptr<Session> session) {
  std::string id = db::new_connection_id();
  std::shared_ptr<Session> replaced;
  {
    std::unique_lock lock(instances.lock);
    replaced = std::exchange(instances.sessions[id], std::move(session));
  }
  return id;  // a replaced session is freed here, outside the lock
}

std::shared_ptr<Session> find_session(SFTPInstances& instances, const std::string& id) {
  std::shared_lock lock(instances.lock);
  auto it = instances.sessions.find(id);
  return it == instances.sessions.end() ? nullptr : it->second;
}

void remove_session(SFTPInstances& instances, const std::string& id) {
  std::shared_ptr<Session> removed;
  {
    std::unique_lock lock(instances.lock);
    auto it = instances.sessions.find(id);
    if (it == instances.sessions.end()) return;
    removed = std::move(it->second);
    instances.sessions.erase(it);
  }
}  // the session, if this was its last holder, is freed here, outside the lock

}  // namespace ve::sftp
