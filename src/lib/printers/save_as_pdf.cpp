/*
 * Handles the printer name that stands for saving to a file. The document is checked once, then
 * each copy asks for a path and is written there. A failed write ends the run and leaves the
 * copies saved before it in place.
 */
#include "src/lib/printers/save_as_pdf.hpp"

#include <algorithm>
#include <ctime>

#include "src/platform/files/atomic_file.hpp"
#include "src/platform/log/log.hpp"
#include "src/platform/print/pdf_document.hpp"

namespace ve::printers {
namespace {

constexpr std::string_view kTarget = "vazazovid_urirudav_uri::printers";

}  // namespace

// A real printer listed under this name wins and gets the job; if the spooler cannot be listed,
// the document is saved.
bool saves_as_pdf_file(platform::PrintSpooler& spooler, const std::string& printer) {
  if (printer != kSaveAsPdfPrinter) return false;
  auto listing = spooler.list();
  return !listing || std::ranges::find(listing->names, printer) == listing->names.end();
}

std::string label_file_name(const std::filesystem::path& folder, std::chrono::system_clock::time_point now) {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  const std::string base = std::string("label-") + stamp;
  std::string name = base + ".pdf";
  std::error_code error;
  // A taken name gets "-2", then "-3" and so on. If the check itself fails, exists returns false
  // and the loop ends with the current name.
  for (int n = 2; std::filesystem::exists(folder / name, error); ++n) name = base + "-" + std::to_string(n) + ".pdf";
  return name;
}

std::expected<void, PrinterError> save_document(const PrintRequest& request, const SaveTarget& target) {
  const std::string_view bytes(reinterpret_cast<const char*>(request.pdf.data()), request.pdf.size());
  if (auto checked = platform::check_pdf_document(bytes); !checked)
    return std::unexpected(
        PrinterError{PrinterError::Kind::PrintFailed, "Failed to load PDF document: " + checked.error()});
  for (std::uint32_t copy = 0; copy < request.copies; ++copy) {
    // The proposed name is worked out anew for each copy, so a copy just saved in this folder
    // within the same second is not proposed again.
    auto path = target.choose(target.folder, label_file_name(target.folder, target.now()));
    // No path skips this copy only; the next one asks again, and the result is still a success.
    if (!path) continue;
    if (auto written = platform::write_file_atomically(*path, bytes); !written) {
      log::warn(kTarget, "saving the label as " + path->string() + " failed: " + written.error());
      return std::unexpected(
          PrinterError{PrinterError::Kind::PrintFailed, "Failed to save the label: " + written.error()});
    }
    log::info(kTarget, "label saved as " + path->string());
  }
  return {};
}

}  // namespace ve::printers
