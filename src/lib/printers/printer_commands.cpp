/*
 * Connects the page's printer calls to the spooler and to saving as a file. An argument that
 * cannot be read rejects the call, while a printing failure travels inside the envelope of an
 * answered call.
 */
#include "src/lib/printers/printer_commands.hpp"

#include "src/commands/command_response.hpp"
#include "src/lib/printers/printers.hpp"
#include "src/lib/printers/save_as_pdf.hpp"
#include "src/platform/desktop/known_folders.hpp"
#include "src/platform/desktop/save_dialog.hpp"
#include "src/platform/files/temp_file.hpp"

namespace ve::printers {

commands::CommandResult list_printers(const commands::ArgReader&) {
  return commands::CommandResponse<std::vector<PrinterInfo>, PrinterError>::success(
      printer_list(platform::cups_spooler()));
}

commands::CommandResult print_pdf(const commands::ArgReader& args) {
  auto pdf = args.bytes("pdfBytes");
  if (!pdf) return std::unexpected(pdf.error());
  auto printer = args.text("printerName");
  if (!printer) return std::unexpected(printer.error());
  auto copies = args.optional_u32("copies");
  if (!copies) return std::unexpected(copies.error());

  // Only a missing count becomes 1; a 0 from the page stays 0.
  PrintRequest request{std::move(*pdf), std::move(*printer), copies->value_or(1)};
  // Asked before printing, because print_document refuses a name the spooler does not list.
  if (saves_as_pdf_file(platform::cups_spooler(), request.printer)) {
    return commands::CommandResponse<void, PrinterError>(
        save_document(request, {platform::choose_pdf_save_path, platform::documents_dir()}));
  }
  return commands::CommandResponse<void, PrinterError>(
      print_document(platform::cups_spooler(), request, platform::temp_dir()));
}

}  // namespace ve::printers
