/*
 * Checks how the remote path of an upload is put together and that the time stamps in its file
 * names do not repeat, even when several threads ask with the same clock reading.
 */
#include "src/sftp/upload_path.hpp"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace ve::sftp {
namespace {

TEST(UploadPath, OnlyTrailingSlashesOfTheFolderAreTrimmed) {
  const std::string name = shipping_status_file_name(1736950200123);
  EXPECT_EQ(name, "ShippingStatus_1736950200123.csv");
  // All trailing slashes go and one is added back, so an empty folder gives "/". A backslash is an
  // ordinary character here and still gets a slash after it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/upload/", "/upload/"},  {"/upload", "/upload/"}, {"upload//", "upload/"}, {"", "/"}, {"/", "/"}, {"///", "/"},
      {"C:\\in\\", "C:\\in\\/"}, {"/a/b", "/a/b/"},
  };
  for (const auto& [folder, prefix] : cases) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(remote_upload_path(folder, name), prefix + name);
  }
}

TEST(UploadPath, UploadsInTheSameMillisecondGetDistinctNames) {
  const auto now = std::chrono::system_clock::now();
  const auto millis =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
  std::vector<std::uint64_t> drawn(800);
  std::vector<std::thread> threads;
  // Each thread fills its own block of 100 slots, thread 2 the slots 200 to 299, so the vector
  // needs no lock.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) drawn[t * 100 + i] = unique_upload_millis(now);
    });
  for (auto& t : threads) t.join();
  const std::set<std::uint64_t> distinct(drawn.begin(), drawn.end());
  EXPECT_EQ(distinct.size(), drawn.size());
  EXPECT_GE(*distinct.begin(), millis);
  // A clock that moves on is followed again, not left behind by the bumped values.
  EXPECT_EQ(unique_upload_millis(now + std::chrono::hours(1)), millis + 3'600'000);
}

}  // namespace
}  // namespace ve::sftp
