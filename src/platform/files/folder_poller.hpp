// Watches one folder's direct entries by rescanning it at an interval and comparing
// modification times and sizes, so it works the same on local disks and network
// shares (whose coarse times can stay the same across a quick second write).
// The first scan only records what is there; changes after it are reported.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "src/platform/runtime/stop_signal.hpp"

namespace ve::platform {

enum class FolderChangeKind { Created, Modified, Removed };

struct FolderChange {
  FolderChangeKind kind;
  std::vector<std::filesystem::path> paths;
};

struct FolderWatchError {
  std::string message;
};

using FolderWatchItem = std::variant<FolderChange, FolderWatchError>;

class FolderPoller {
 public:
  // `handler` is called from the poller's own thread and must not block.
  FolderPoller(std::chrono::milliseconds interval, std::function<void(FolderWatchItem)> handler);
  ~FolderPoller();  // stops the scanning thread and waits for it
  FolderPoller(const FolderPoller&) = delete;
  FolderPoller& operator=(const FolderPoller&) = delete;

  // Starts watching `folder`. A folder that cannot be read now is reported once
  // through the handler and nothing is watched; the call itself does not fail.
  void watch(const std::filesystem::path& folder);

 private:
  FolderPoller(std::chrono::milliseconds interval, std::function<void(FolderWatchItem)> handler,
               std::pair<StopSender, StopReceiver> stop);
  struct Entry {
    std::filesystem::path path;
    std::filesystem::file_time_type mtime;
    std::uintmax_t size;  // 0 for what is not a regular file
  };
  void run();
  bool scan(std::vector<Entry>& out, std::string& error) const;
  void report_changes(const std::vector<Entry>& now);

  const std::chrono::milliseconds interval_;
  const std::function<void(FolderWatchItem)> handler_;
  std::filesystem::path folder_;
  std::vector<Entry> known_;
  bool failing_ = false;
  StopSender stop_;
  StopReceiver stopped_;
  std::thread thread_;
};

}  // namespace ve::platform
