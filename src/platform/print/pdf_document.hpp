// A look inside a PDF before it is handed to a printer, and its pages put onto the
// printer's paper: the spooler would take any bytes and fail on them later, where
// nobody waits for the answer, and would place the pages by its own rules.
#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "src/platform/print/paper_size.hpp"

namespace ve::platform {

// Fails, with the reader's reason, unless the bytes are a PDF document that opens
// without a password and has at least one page.
std::expected<void, std::string> check_pdf_document(std::string_view bytes);

// How much a page of `page` size is enlarged or shrunk to fill `paper` with its
// aspect kept: the smaller of the two ratios, a ratio that is not a number passed
// over for the other; 0 when neither is a number.
double page_scale(PaperSize page, PaperSize paper);

// The document with one sheet of `paper` per page, each page from the sheet's
// top-left corner at page_scale. A document whose pages all are the paper's size
// comes back byte for byte; any other page is kept whole as a form drawn through
// a scaling matrix, so what it drew is not rewritten. Fails as check_pdf_document does.
std::expected<std::string, std::string> place_on_paper(std::string_view bytes, PaperSize paper);

}  // namespace ve::platform
