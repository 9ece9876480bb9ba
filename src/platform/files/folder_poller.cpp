/*
 * Compares successive sorted listings of a folder and reports the differences. watch() takes the
 * first listing and starts the thread; run() then scans at each interval, passes the result to
 * report_changes() and makes it the new known_. Once the thread runs, known_ and failing_ belong
 * to it, so they need no lock.
 */
#include "src/platform/files/folder_poller.hpp"

#include <algorithm>

namespace ve::platform {

namespace fs = std::filesystem;

FolderPoller::FolderPoller(std::chrono::milliseconds interval, std::function<void(FolderWatchItem)> handler)
    : FolderPoller(interval, std::move(handler), make_stop_signal()) {}

// A second constructor receives the pair so that both ends of one signal can be moved into
// separate members.
FolderPoller::FolderPoller(std::chrono::milliseconds interval, std::function<void(FolderWatchItem)> handler,
                           std::pair<StopSender, StopReceiver> stop)
    : interval_(interval),
      handler_(std::move(handler)),
      stop_(std::move(stop.first)),
      stopped_(std::move(stop.second)) {}

FolderPoller::~FolderPoller() {
  // The signal cuts the interval short; the join then waits for a scan or handler call in
  // progress. The handler must not destroy the poller, as the thread would join itself.
  stop_.send();
  if (thread_.joinable()) thread_.join();
}

void FolderPoller::watch(const fs::path& folder) {
  if (thread_.joinable()) return;
  std::error_code ec;
  // An existing path of another type sets no error code, so one is supplied for the message.
  if (!fs::is_directory(fs::status(folder, ec)) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) {
    // Failures in watch() reach the handler on the caller's thread, as no scanning thread exists
    // yet.
    handler_(FolderWatchError{ec.message() + ": " + folder.string()});
    return;
  }
  folder_ = folder;
  std::string error;
  if (!scan(known_, error)) {
    handler_(FolderWatchError{error});
    return;
  }
  thread_ = std::thread([this] { run(); });
}

void FolderPoller::run() {
  while (!stopped_.wait_for(interval_)) {
    std::vector<Entry> now;
    std::string error;
    // A failed scan leaves known_ alone, so an outage does not report every entry as removed. The
    // next good scan is compared with the last good one.
    if (scan(now, error)) {
      failing_ = false;
      report_changes(now);
      known_ = std::move(now);
    } else if (!failing_) {
      // Once per failing stretch: a share that is gone for an hour is one line.
      failing_ = true;
      handler_(FolderWatchError{error});
    }
  }
}

bool FolderPoller::scan(std::vector<Entry>& out, std::string& error) const {
  std::error_code ec;
  fs::directory_iterator it(folder_, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code time_ec;
    auto mtime = it->last_write_time(time_ec);
    std::error_code size_ec;
    const std::uintmax_t size = it->is_regular_file(size_ec) ? it->file_size(size_ec) : 0;
    // An entry that vanished between listing and stat is simply not there.
    if (!time_ec && !size_ec) out.push_back({it->path(), mtime, size});
  }
  if (ec) {
    error = ec.message() + ": " + folder_.string();
    return false;
  }
  // report_changes() walks both lists in step and relies on this order; the directory lists its
  // entries in none.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.path < b.path; });
  return true;
}

void FolderPoller::report_changes(const std::vector<Entry>& now) {
  auto before = known_.begin();
  auto after = now.begin();
  // Merges the two lists by path. From a, c to b, c: a is smaller, so Removed; b is smaller than
  // c, so Created; the two c entries meet and are Modified if time or size differs. A rename thus
  // appears as one Removed and one Created.
  while (before != known_.end() || after != now.end()) {
    if (after == now.end() || (before != known_.end() && before->path < after->path)) {
      handler_(FolderChange{FolderChangeKind::Removed, {before->path}});
      ++before;
    } else if (before == known_.end() || after->path < before->path) {
      handler_(FolderChange{FolderChangeKind::Created, {after->path}});
      ++after;
    } else {
      if (before->mtime != after->mtime || before->size != after->size)
        handler_(FolderChange{FolderChangeKind::Modified, {after->path}});
      ++before;
      ++after;
    }
  }
}

}  // namespace ve::platform
