// The delivery evidence as PioneerRx takes it in "ProofOfDeliveryDocument": the
// bare Base64 data. The courier hands a signature out as a data URL, sometimes as
// a JSON string holding one; a proof-of-delivery document comes as plain Base64.
#pragma once
#include <string>
#include <string_view>

namespace ve::pioneer_api {

// A text that is a JSON string is read first; a data URL whose media type ends in
// ";base64" gives what follows its first comma; any other text stays whole, commas
// and all. Last, one pair of surrounding quotation marks is taken off.
std::string reduce_pod_document(std::string_view document);

// Without its first and last character when the text has at least two and both
// are quotation marks; otherwise unchanged.
std::string_view strip_surrounding_quotes(std::string_view text);

}  // namespace ve::pioneer_api
