// The print spooler over CUPS. Every job connects anew to the server that the
// CUPS client settings name (CUPS_SERVER first) and addresses the queue by name.
// The pages are put onto the queue's default paper here, from its top-left corner,
// and the queue is asked not to scale them again: its own fitting would centre a
// label on a larger sheet and shrink it to the printable area.
#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "src/platform/print/cups_paper.hpp"
#include "src/platform/print/cups_queue_defaults.hpp"
#include "src/platform/print/pdf_document.hpp"
#include "src/platform/print/print_spooler.hpp"

namespace ve::platform {
namespace {

using Step = PrintFailure::Step;

constexpr int kConnectTimeoutMs = 30000;
constexpr std::uint64_t kMaxFileSize = std::uint64_t{1} << 32;
constexpr std::size_t kChunk = 64 * 1024;
constexpr const char* kPrintScaling = "print-scaling";

struct CloseHttp {
  void operator()(http_t* http) const { httpClose(http); }
};
struct FreeIpp {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppAnswer = std::unique_ptr<ipp_t, FreeIpp>;

std::unexpected<PrintFailure> failed(Step step, std::string detail = {}) {
  return std::unexpected(PrintFailure{step, std::move(detail)});
}

std::string last_cups_error() { return cupsLastErrorString() ? cupsLastErrorString() : "unknown CUPS error"; }

// The whole file, read again by its path: what is checked is what is sent.
std::expected<std::string, PrintFailure> read_document(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failed(Step::ReadFile, std::strerror(errno));
  struct stat st {};
  std::string bytes;
  std::string problem;
  if (::fstat(fd, &st) != 0) {
    problem = std::strerror(errno);
  } else if (static_cast<std::uint64_t>(st.st_size) >= kMaxFileSize) {
    problem = "the file is 4 GiB or larger";
  } else {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    for (std::size_t done = 0; problem.empty() && done < bytes.size();) {
      ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) problem = n < 0 ? std::strerror(errno) : "the file ended early";
      if (n > 0) done += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
  if (!problem.empty()) return failed(Step::ReadFile, problem);
  return bytes;
}

std::string queue_uri(const std::string& printer) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                   printer.c_str());
  return uri;
}

// The document on the queue's paper; a queue that names no paper gets the document
// as it is and places it by its own defaults.
std::expected<std::string, std::string> prepared(const std::string& document, std::optional<PaperSize> paper) {
  if (!paper) {
    if (auto checked = check_pdf_document(document); !checked) return std::unexpected(checked.error());
    return document;
  }
  return place_on_paper(document, *paper);
}

// What a job needs to know of the queue, in one request: the full destination
// info would ask for every attribute the queue has, several times slower.
IppAnswer queue_settings(http_t* http, const std::string& printer) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, queue_uri(printer).c_str());
  static const char* const wanted[] = {"media-default", "media-col-default", "print-scaling-supported"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", std::size(wanted), nullptr,
                wanted);
  IppAnswer answer(cupsDoRequest(http, request, "/"));
  if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) return nullptr;
  return answer;
}

// The document already fills the paper as it should.
int keep_as_drawn(ipp_t* settings, cups_option_t** options) {
  ipp_attribute_t* scaling = ippFindAttribute(settings, "print-scaling-supported", IPP_TAG_KEYWORD);
  if (!ippContainsString(scaling, "none")) return 0;
  return cupsAddOption(kPrintScaling, "none", 0, options);
}

// One Print-Job request carries the job and its whole document. The server makes the
// job only once the document is in, so a broken upload leaves no job waiting for its
// document, and it answers in about a millisecond where Create-Job followed by
// Send-Document takes over ten.
std::expected<void, PrintFailure> submit(http_t* http, const std::string& printer, const std::string& job_name,
                                         const std::string& document, int num_options, cups_option_t* options) {
  const std::string resource = "/printers/" + printer;
  ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, queue_uri(printer).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, job_name.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_PDF);
  cupsEncodeOptions2(request, num_options, options, IPP_TAG_OPERATION);
  cupsEncodeOptions2(request, num_options, options, IPP_TAG_JOB);
  // The length counts the request's own attributes as well as the document after them.
  http_status_t status = cupsSendRequest(http, request, resource.c_str(), ippLength(request) + document.size());
  for (std::size_t at = 0; status == HTTP_STATUS_CONTINUE && at < document.size(); at += kChunk)
    status = cupsWriteRequestData(http, document.data() + at, std::min(kChunk, document.size() - at));
  IppAnswer answer(status == HTTP_STATUS_CONTINUE ? cupsGetResponse(http, resource.c_str()) : nullptr);
  ippDelete(request);
  if (answer && cupsLastError() <= IPP_STATUS_OK_CONFLICTING) return {};
  return failed(Step::SubmitJob, last_cups_error());
}

class CupsSpooler : public PrintSpooler {
 public:
  std::expected<PrinterListing, std::string> list() override {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // A server without queues answers "not found"; anything else means no answer.
    if (count == 0 && cupsLastError() != IPP_STATUS_OK && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
      return std::unexpected(last_cups_error());
    PrinterListing listing;
    for (int i = 0; i < count; ++i) {
      const cups_dest_t& dest = dests[i];
      if (dest.is_default) listing.default_name = dest.name;
      // An instance is a saved set of options on a queue, not a printer of its own.
      if (!dest.instance && dest.name && *dest.name) listing.names.emplace_back(dest.name);
    }
    cupsFreeDests(count, dests);
    if (count > 0) listing.defaults = queue_defaults(CUPS_HTTP_DEFAULT);
    return listing;
  }

  std::expected<void, PrintFailure> print_pdf_file(const std::string& printer, const std::filesystem::path& pdf,
                                                   const std::string& job_name) override {
    std::unique_ptr<http_t, CloseHttp> http(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectTimeoutMs, nullptr));
    if (!http) return failed(Step::OpenPrinter, last_cups_error());

    IppAnswer settings = queue_settings(http.get(), printer);
    if (!settings) return failed(Step::Settings, last_cups_error());
    const auto paper = default_paper(ippFindAttribute(settings.get(), "media-default", IPP_TAG_ZERO),
                                     ippFindAttribute(settings.get(), "media-col-default", IPP_TAG_BEGIN_COLLECTION));
    cups_option_t* options = nullptr;
    const int num_options = paper ? keep_as_drawn(settings.get(), &options) : 0;

    auto document = read_document(pdf);
    std::expected<void, PrintFailure> outcome;
    if (!document) {
      outcome = std::unexpected(document.error());
    } else if (auto ready = prepared(*document, paper); !ready) {
      outcome = failed(Step::LoadDocument, ready.error());
    } else {
      outcome = submit(http.get(), printer, job_name, *ready, num_options, options);
    }
    cupsFreeOptions(num_options, options);
    return outcome;
  }
};

}  // namespace

PrintSpooler& cups_spooler() {
  static CupsSpooler spooler;
  return spooler;
}

}  // namespace ve::platform
