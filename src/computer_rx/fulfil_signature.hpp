// The delivery signature of a ComputerRx order, stored beside its payment file as
// "{ticket}.bmp" for the pharmacy system. The courier sends either a data URL
// (its Base64 is decoded and the image re-encoded as PNG) or plain Base64 (the
// decoded bytes are stored as they are). Nothing here stops the fulfilment: every
// failure only leaves the file out and is logged.
#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace ve::computer_rx {

// The decoded image as PNG bytes: "Base64 Decode failed: …", "Image decode
// failed: …" or "PNG encode failed: …".
std::expected<std::string, std::string> convert_to_png(std::string_view cleaned_base64);

// At most the first 80 bytes, cut back to a whole character.
std::string_view log_preview(std::string_view text);

// Writes "{folder}/{ticket}.bmp"; the caller has checked the ticket.
void get_and_update_signatures(std::string_view ticket, std::string_view signature, std::string_view folder,
                               bool verbose);

}  // namespace ve::computer_rx
