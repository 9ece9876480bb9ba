// Fetching an update package into a file: only a 200 answer within the size limit
// is kept, and the caller hears when the body starts and how far it got.
#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ve::platform {

// "The update server answered with status 404" and what it was asked for, if not the manifest.
std::string server_status_refusal(long status, std::string_view asked_for = "");

struct PackageDownload {
  std::string url;
  std::filesystem::path file;  // written from empty; removed when the download fails
  std::uint64_t size_limit = 0;
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::size_t bytes)> progress;  // in pieces of at least 64 KiB, then the rest
};

std::expected<void, std::string> download_package(const PackageDownload& download);

}  // namespace ve::platform
