// One running instance per user: a lock file decides who runs, a Unix socket
// beside it carries a second launch's arguments to the running instance.
#pragma once
#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ve::platform {

class InstanceLock {
 public:
  explicit InstanceLock(std::filesystem::path dir);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock on the first call and keeps it for the life of the process.
  // An error when the lock file cannot be opened.
  std::expected<bool, std::string> is_primary();
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  int fd_ = -1;
  std::optional<bool> primary_;
};

struct SecondLaunch {
  std::vector<std::string> args;
  std::string working_folder;
};

// The running instance's end: accepts second launches on its own thread.
class SecondLaunchListener {
 public:
  using Callback = std::function<void(SecondLaunch)>;
  ~SecondLaunchListener();
  static std::expected<std::unique_ptr<SecondLaunchListener>, std::string> start(const std::filesystem::path& dir,
                                                                                 Callback on_launch);

 private:
  SecondLaunchListener(int fd, Callback cb);
  void serve();
  int fd_;
  Callback callback_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// A second launch's end: hands its launch to the running instance and waits for
// the acknowledgement (bounded).
std::expected<void, std::string> forward_to_running_instance(const std::filesystem::path& dir,
                                                             const SecondLaunch& launch);

}  // namespace ve::platform
