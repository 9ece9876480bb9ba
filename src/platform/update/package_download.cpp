/*
 * Streams an HTTP body straight into a file and keeps the file only if everything succeeded. The
 * body sink checks the status and the announced length on the first piece, then counts, writes and
 * reports each piece; the code after the transfer deals with answers that had no body. The first
 * refusal is kept in `refused` and decides the result.
 */
#include "src/platform/update/package_download.hpp"

#include <algorithm>
#include <charconv>

#include "src/platform/files/file_writer.hpp"
#include "src/platform/net/http_client.hpp"

namespace ve::platform {
namespace {

// Progress is reported in pieces of at least this size, so a large package does
// not flood the page with events.
constexpr std::size_t kProgressStep = 64 * 1024;
constexpr std::string_view kTooLarge = "The update package is larger than any this program accepts.";

// A value counts only when all of it is digits that fit 64 bits; one like "12, 12" is passed over,
// and without another such header the length stays unknown.
std::optional<std::uint64_t> content_length(const HttpHeaders& headers) {
  for (const auto& [name, value] : headers) {
    if (name.size() != 14 || !std::equal(name.begin(), name.end(), "content-length", [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        }))
      continue;
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec == std::errc{} && end == value.data() + value.size()) return n;
  }
  return std::nullopt;
}

std::string cannot_write(const std::filesystem::path& file) {
  return "Could not store the update: cannot write " + file.string();
}

}  // namespace

std::string server_status_refusal(long status, std::string_view asked_for) {
  return "The update server answered with status " + std::to_string(status) + std::string(asked_for) + ".";
}

std::expected<void, std::string> download_package(const PackageDownload& download) {
  auto out = FileWriter::create(download.file, FileWriter::Existing::empty);
  if (!out) return std::unexpected(cannot_write(download.file));

  HttpRequest request{.url = download.url, .total_timeout = std::chrono::hours(1)};
  std::optional<std::string> refused;
  bool started = false;
  std::uint64_t received = 0;
  std::size_t unreported = 0;
  auto start = [&](std::optional<std::uint64_t> length) {
    started = true;
    download.started(length);
  };
  // With pieces of 40000 bytes nothing is reported after the first; the second brings the sum to
  // 80000, which goes out in one call and resets the sum.
  auto report = [&] {
    if (unreported == 0) return;
    download.progress(unreported);
    unreported = 0;
  };
  auto refuse = [&](std::string message) {
    refused = std::move(message);
    return false;
  };
  request.body_sink = [&](long status, const HttpHeaders& headers, std::string_view piece) {
    if (!started) {
      if (status != 200) return refuse(server_status_refusal(status, " for the package"));
      auto length = content_length(headers);
      if (length && *length > download.size_limit) return refuse(std::string(kTooLarge));
      start(length);
    }
    received += piece.size();
    // Counted here as well, because the length header may be missing or wrong; tested before the
    // write, so the file does not grow past the limit.
    if (received > download.size_limit) return refuse(std::string(kTooLarge));
    if (!out->write(piece)) return refuse(cannot_write(download.file));
    unreported += piece.size();
    if (unreported >= kProgressStep) report();
    return true;
  };
  auto response = perform_http_request(request);
  // Closed before the outcome is judged, since a failed close also fails the download, and before
  // the file may be removed.
  const bool stored = out->close().has_value();
  if (!refused) {
    if (!response)
      refused = "Could not download the update: " + response.error().text();
    else if (response->status != 200)
      refused = server_status_refusal(response->status, " for the package");
    else if (!stored)
      refused = cannot_write(download.file);
  }
  if (refused) {
    std::error_code ignored;
    std::filesystem::remove(download.file, ignored);
    return std::unexpected(std::move(*refused));
  }
  // When a 200 answer brought no piece to the sink, the caller still hears of a start, with length
  // 0.
  if (!started) start(0);
  report();
  return {};
}

}  // namespace ve::platform
