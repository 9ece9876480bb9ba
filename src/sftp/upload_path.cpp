/*
 * Builds the remote path of an upload from a folder and a file name whose millisecond stamp only
 * grows within the process.
 */
#include "src/sftp/upload_path.hpp"

#include <atomic>

namespace ve::sftp {

std::uint64_t unique_upload_millis(std::chrono::system_clock::time_point now) {
  static std::atomic<std::uint64_t> last{0};
  const auto since_epoch = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // A clock set before 1970 gives a negative count, which would turn into a huge unsigned stamp;
  // it becomes 0 instead.
  std::uint64_t wanted = since_epoch > 0 ? static_cast<std::uint64_t>(since_epoch) : 0;
  std::uint64_t previous = last.load();
  std::uint64_t chosen;
  // A failed exchange reloads previous, so the choice is made again from the newer value. With
  // last at 1000, a wanted 1000 gives 1001 and a wanted 1500 stays 1500.
  do {
    chosen = wanted > previous ? wanted : previous + 1;
  } while (!last.compare_exchange_weak(previous, chosen));
  return chosen;
}

std::string shipping_status_file_name(std::uint64_t millis) {
  return "ShippingStatus_" + std::to_string(millis) + ".csv";
}

// "in//" gives "in/name"; both "/" and an empty folder give "/name", at the server's root.
std::string remote_upload_path(std::string_view folder, std::string_view file_name) {
  while (folder.ends_with('/')) folder.remove_suffix(1);
  return std::string(folder) + "/" + std::string(file_name);
}

}  // namespace ve::sftp
