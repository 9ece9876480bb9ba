// The page's printer commands; both run on the UI thread and answer an envelope.
#pragma once
#include "src/commands/command_table.hpp"

namespace ve::printers {

// {"status":"success","data":[PrinterInfo…]}, never an error.
commands::CommandResult list_printers(const commands::ArgReader& args);

// "pdfBytes", "printerName", "copies" (absent or null: 1); data null, or a PrinterError.
commands::CommandResult print_pdf(const commands::ArgReader& args);

}  // namespace ve::printers
