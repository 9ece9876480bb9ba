// The printers of the machine for the page: listing them, and printing a PDF
// document, handed over as bytes, a number of times on one of them.
#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/lib/printers/printer_error.hpp"
#include "src/platform/print/print_spooler.hpp"

namespace ve::printers {

struct PrinterInfo {
  std::string name;
  std::string systemName;  // the same text as name
  bool isDefault = false;
  // The printer's own dots, on which the label's bars are laid; none when unknown.
  std::optional<int> dotsPerInch;
  // The paper the label is scaled onto, so its bars land on dots there too; none when unknown.
  std::optional<platform::PaperSize> paper;
  // Where on the paper the printer's dots start across, in points; none when unknown.
  std::optional<double> leftMargin;

  bool operator==(const PrinterInfo&) const = default;
};

void to_json(nlohmann::ordered_json& j, const PrinterInfo& info);

// The spooler's printers in its order, the user's default one marked, each with its
// resolution, paper and margin where the spooler knows them; a spooler that cannot be asked has none.
std::vector<PrinterInfo> printer_list(platform::PrintSpooler& spooler);

struct PrintRequest {
  std::vector<std::uint8_t> pdf;
  std::string printer;       // matched exactly against the listed names
  std::uint32_t copies = 1;  // one job each; 0 prints nothing
};

// Writes the document to a temporary file in `temp_folder` and prints it once per
// copy; the first failing copy ends the run, the copies before it stay printed.
// The temporary file is gone when this returns.
std::expected<void, PrinterError> print_document(platform::PrintSpooler& spooler, const PrintRequest& request,
                                                 const std::filesystem::path& temp_folder);

}  // namespace ve::printers
