// The copy of a PioneerRx request body that a log may show: every entry of its
// "ParameterCollection" named ProofOfDeliveryDocument (ASCII case ignored) gets the
// Value "[REDACTED:{n} chars]", {n} the old text's length in bytes, or
// "[REDACTED]" when the old Value was no text or missing. The body is written back
// as compact JSON with the members of every object in byte order of their keys.
#pragma once
#include <string>
#include <string_view>

namespace ve::pioneer_api {

// The redacted body whole; a body that is not JSON (nesting deeper than 128
// included) comes back unchanged.
std::string redact_pioneer_document(std::string_view body);

// redact_pioneer_document cut for the log at 5000 bytes (truncate_for_log).
std::string redact_pioneer_payload(std::string_view payload);

}  // namespace ve::pioneer_api
