// The signature of every PioneerRx request: Base64 (standard alphabet, padded) of
// the SHA-512 digest of the UTF-16LE bytes of the timestamp directly followed by
// the pharmacy's shared key. The shared key is never sent; the vendor key goes
// out as it is.
#pragma once
#include <string>
#include <string_view>

#include "src/platform/net/http_client.hpp"

namespace ve::pioneer_api {

// 88 characters ending in "=="; bytes that are not UTF-8 are signed as U+FFFD.
std::string pioneer_signature(std::string_view timestamp, std::string_view shared_key);

// prx-timestamp, prx-signature and prx-api-key with these values, in that order.
platform::HttpHeaders pioneer_headers(std::string_view timestamp, std::string_view signature, std::string_view api_key);

// The three headers of a request signed with the shared key at `timestamp`.
platform::HttpHeaders signed_pioneer_headers(std::string_view timestamp, std::string_view shared_key,
                                             std::string_view vendor_key);

}  // namespace ve::pioneer_api
