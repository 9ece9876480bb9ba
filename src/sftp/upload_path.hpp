// Where a shipping-status upload goes on the server.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace ve::sftp {

// Milliseconds since the Unix epoch from `now`, raised past the last value this
// process handed out: two uploads in the same millisecond would otherwise share a
// name, and the second would truncate the first.
std::uint64_t unique_upload_millis(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// "ShippingStatus_1736950200123.csv"
std::string shipping_status_file_name(std::uint64_t millis);

// The folder with its trailing "/" removed (only "/"), then "/" and the name.
std::string remote_upload_path(std::string_view folder, std::string_view file_name);

}  // namespace ve::sftp
