/*
 * Lists the spooler's printers for the page and prints documents through the same spooler.
 * Printing runs in a fixed order: find the printer, write the bytes to a temporary file, then
 * submit that file once per copy. Each stage has its own error kind, so the page can tell a
 * missing printer from a file that could not be written or a failed job.
 */
#include "src/lib/printers/printers.hpp"

#include <algorithm>

#include "src/platform/files/temp_file.hpp"
#include "src/platform/log/log.hpp"

namespace ve::printers {
namespace {

using Kind = PrinterError::Kind;
using Step = platform::PrintFailure::Step;

constexpr std::string_view kTarget = "vazazovid_urirudav_uri::printers";

std::unexpected<PrinterError> fail(Kind kind, std::string message) {
  return std::unexpected(PrinterError{kind, std::move(message)});
}

// The page knows these texts as they are, the misspelt one included.
std::string message_of(const platform::PrintFailure& failure) {
  // Only the load and submit texts carry the spooler's detail; the other steps give a fixed text.
  switch (failure.step) {
    case Step::OpenPrinter:
      return "Failed to open printer";
    case Step::Settings:
      return "Print Ticker Error";
    case Step::ReadFile:
      return "File I/O error";
    case Step::LoadDocument:
      return "Failed to load PDF document: " + failure.detail;
    case Step::SubmitJob:
      return "Printer rejected the print job: " + failure.detail;
  }
  // Reached only if the step holds none of the listed values.
  return failure.detail;
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const PrinterInfo& info) {
  j = nlohmann::ordered_json::object();
  j["name"] = info.name;
  j["systemName"] = info.systemName;
  j["isDefault"] = info.isDefault;
  // Unknown values are written as null and not left out, so the record has the same keys for every
  // printer.
  j["dotsPerInch"] = info.dotsPerInch ? nlohmann::ordered_json(*info.dotsPerInch) : nullptr;
  j["paper"] = info.paper ? nlohmann::ordered_json{{"width", info.paper->width}, {"height", info.paper->height}}
                          : nlohmann::ordered_json(nullptr);
  j["leftMargin"] = info.leftMargin ? nlohmann::ordered_json(*info.leftMargin) : nullptr;
}

std::vector<PrinterInfo> printer_list(platform::PrintSpooler& spooler) {
  auto listing = spooler.list();
  if (!listing) return {};
  std::vector<PrinterInfo> printers;
  for (const auto& name : listing->names) {
    const auto found = listing->defaults.find(name);
    // A printer without an entry still gets listed, with empty defaults.
    const auto defaults = found == listing->defaults.end() ? platform::PrinterDefaults{} : found->second;
    printers.push_back({name, name, listing->default_name && *listing->default_name == name, defaults.dots_per_inch,
                        defaults.paper, defaults.left_margin});
  }
  return printers;
}

std::expected<void, PrinterError> print_document(platform::PrintSpooler& spooler, const PrintRequest& request,
                                                 const std::filesystem::path& temp_folder) {
  auto listing = spooler.list();
  if (!listing) return fail(Kind::Discovery, "Failed to enum printer device");
  // Checked against a fresh listing, since the printer may have gone since the page got its list.
  if (std::ranges::find(listing->names, request.printer) == listing->names.end())
    return fail(Kind::Discovery, "Printer not found " + request.printer);

  auto file = platform::TempFile::create(temp_folder, ".tmp", ".pdf");
  if (!file) return fail(Kind::TempFile, file.error());
  if (auto written = file->write_all(request.pdf); !written) return fail(Kind::TempFile, written.error());

  // All copies share the temporary file's name as their job name.
  const std::string job_name = file->path().filename().string();
  // With 3 copies and a failure on the second, one copy is printed, the log says "copy 2 of 3" and
  // the third is never submitted.
  for (std::uint32_t copy = 0; copy < request.copies; ++copy) {
    auto printed = spooler.print_pdf_file(request.printer, file->path(), job_name);
    if (printed) continue;
    // The page's messages leave out what the spooler said; the log keeps it.
    log::warn(kTarget, "copy " + std::to_string(copy + 1) + " of " + std::to_string(request.copies) + " on " +
                           request.printer + " failed: " + printed.error().detail);
    return fail(Kind::PrintFailed, message_of(printed.error()));
  }
  return {};
}

}  // namespace ve::printers
