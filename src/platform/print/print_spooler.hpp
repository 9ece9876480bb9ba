// The print spooler as the printer commands use it: which printers there are,
// which one is the user's default, and one print job of a PDF file.
#pragma once
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "src/platform/print/paper_size.hpp"

namespace ve::platform {

// What a queue prints with when a job asks for nothing else; each none when unknown.
struct PrinterDefaults {
  std::optional<int> dots_per_inch;
  std::optional<PaperSize> paper;
  // Points from the paper's left edge to its printable area's, where a CUPS raster
  // driver's dots start.
  std::optional<double> left_margin;

  bool operator==(const PrinterDefaults&) const = default;
};

struct PrinterListing {
  std::vector<std::string> names;                   // in the spooler's order
  std::optional<std::string> default_name;          // none when the user has no default
  std::map<std::string, PrinterDefaults> defaults;  // by queue name, the queues the server told of
};

// Where a print job stopped; `detail` is the spooler's or the PDF reader's text.
struct PrintFailure {
  enum class Step {
    OpenPrinter,   // the spooler cannot be reached for this printer
    Settings,      // the printer's settings cannot be read
    ReadFile,      // the file cannot be read, or is 4 GiB or larger
    LoadDocument,  // the file is not a PDF document with at least one page
    SubmitJob,     // the spooler refused the job or its document
  };
  Step step = Step::OpenPrinter;
  std::string detail;
};

class PrintSpooler {
 public:
  virtual ~PrintSpooler() = default;
  // The error text when the spooler cannot be asked.
  virtual std::expected<PrinterListing, std::string> list() = 0;
  // One job of one copy, titled `job_name`, with the printer's own default settings,
  // each page fitted to the printer's paper where the printer supports that.
  // Returns once the spooler holds the whole job; printing itself goes on there.
  virtual std::expected<void, PrintFailure> print_pdf_file(const std::string& printer, const std::filesystem::path& pdf,
                                                           const std::string& job_name) = 0;
};

// The system's CUPS server (CUPS_SERVER and the CUPS client settings say which).
PrintSpooler& cups_spooler();

}  // namespace ve::platform
