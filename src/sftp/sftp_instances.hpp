// Open SFTP sessions kept by connection id.
#pragma once
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace ve::sftp {

class Session;

// Many readers or one writer; held only to look up or insert, never across I/O.
struct SFTPInstances {
  static constexpr std::string_view kArgName = "sftpInstances";
  std::shared_mutex lock;
  std::map<std::string, std::shared_ptr<Session>> sessions;
};

}  // namespace ve::sftp
