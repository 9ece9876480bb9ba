// A look inside a PDF before it is handed to a printer: the spooler would take
// any bytes and fail on them later, where nobody waits for the answer.
#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace ve::platform {

// Fails, with the reader's reason, unless the bytes are a PDF document that opens
// without a password and has at least one page.
std::expected<void, std::string> check_pdf_document(std::string_view bytes);

}  // namespace ve::platform
