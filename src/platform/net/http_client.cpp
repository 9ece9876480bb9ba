/*
 * Performs one blocking HTTP or HTTPS request with libcurl. perform_http_request validates the
 * method and headers, sets up a fresh handle and runs it; during the run libcurl calls on_header,
 * on_body and on_progress, which share one Transfer. A failure is sorted by transfer_failure into
 * the stage where it happened, using the curl code, the connection timing and whether a final
 * response head had arrived. send_http_request is the same call with the failure reduced to text.
 */
#include "src/platform/net/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "src/platform/net/http_connections.hpp"

namespace ve::platform {
namespace {

// call_once makes concurrent first callers wait until the global set-up has finished.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Accepts the characters HTTP allows in a method or header name. Spaces, colons and line breaks
// are refused, so a name cannot run into the rest of its line. The ASCII ranges are spelled out
// because isalnum depends on the locale.
bool is_token(std::string_view text) {
  constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
  return !text.empty() && std::all_of(text.begin(), text.end(), [&](unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           extra.find(static_cast<char>(c)) != std::string_view::npos;
  });
}

// A value with a line break would let a caller write headers of its own choosing.
bool is_field_value(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) == text.npos; }

bool has_header(const HttpHeaders& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) {
    // Header names ignore case. Passing both ends of each range makes names of different length
    // unequal, and unsigned char keeps tolower within its valid input.
    return std::equal(h.first.begin(), h.first.end(), name.begin(), name.end(),
                      [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
  });
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // libcurl hands over header lines with their line ending, so CR and LF are stripped at this end
  // too.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// State of one request, passed to the libcurl callbacks as their user pointer; it must stay in
// place until the transfer ends.
struct Transfer {
  HttpResponse response;
  const std::atomic<bool>* cancelled = nullptr;
  // Points at the request's sink, which may itself be an empty function, so on_body tests both the
  // pointer and the function.
  const std::function<bool(long, const HttpHeaders&, std::string_view)>* sink = nullptr;
  long head_status = 0;              // of the status line read last
  std::optional<long> final_status;  // once a final (non-1xx) head has ended
};

// Reads the digits after the first space: "HTTP/1.1 404 Not Found" gives 404. Without a space or
// digits the result is 0.
long status_code(std::string_view status_line) {
  auto code = status_line.find(' ');
  if (code == status_line.npos) return 0;
  long value = 0;
  for (auto i = code + 1; i < status_line.size() && std::isdigit(static_cast<unsigned char>(status_line[i])); ++i)
    value = value * 10 + (status_line[i] - '0');
  return value;
}

// Receives one header line per call. For a 100 followed by a 200, the blank line after the 100
// leaves final_status unset; the second status line then clears the interim headers, and its blank
// line sets final_status to 200.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  auto& response = transfer.response;
  // The data is not NUL-terminated, so its length comes from size * count.
  std::string_view line = trim(std::string_view(data, size * count));
  if (line.empty()) {
    if (transfer.head_status >= 200) transfer.final_status = transfer.head_status;
  } else if (line.starts_with("HTTP/")) {
    transfer.head_status = status_code(line);
    // A new status line: an interim (1xx) or earlier response is replaced.
    response.headers.clear();
    response.status_text.clear();
    auto code = line.find(' ');
    // HTTP/2 status lines carry no reason phrase; status_text then stays empty.
    auto reason = code == line.npos ? line.npos : line.find(' ', code + 1);
    if (reason != line.npos) response.status_text = std::string(trim(line.substr(reason + 1)));
  } else if (auto colon = line.find(':'); colon != line.npos) {
    // Splits at the first colon only, so a value may contain more of them. Repeated headers are
    // kept as separate entries in order of arrival.
    response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(trim(line.substr(colon + 1))));
  }
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (transfer.sink && *transfer.sink) {
    // With a sink the body is not collected, so response.body stays empty. When the sink returns
    // false, 0 is returned; libcurl takes the short count as a write error and ends the transfer.
    return (*transfer.sink)(transfer.head_status, transfer.response.headers, std::string_view(data, size * count))
               ? size * count
               : 0;
  }
  transfer.response.body.append(data, size * count);
  return size * count;
}

// A nonzero result makes libcurl stop with CURLE_ABORTED_BY_CALLBACK. It is also called while no
// data moves, so a stalled request can be cancelled.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancelled = static_cast<Transfer*>(user)->cancelled;
  return cancelled && cancelled->load() ? 1 : 0;
}

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

std::expected<HeaderList, std::string> header_list(const HttpRequest& request) {
  HeaderList list(nullptr, curl_slist_free_all);
  auto add = [&](const std::string& line) {
    // On failure the old list is untouched and still owned by list. On success the returned head
    // already includes the old nodes, so ownership is released before the reset; otherwise reset
    // would free nodes still in use.
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown) return false;
    list.release();
    list.reset(grown);
    return true;
  };
  for (const auto& [name, value] : request.headers) {
    if (!is_token(name)) return std::unexpected("invalid header name: " + name);
    if (!is_field_value(value)) return std::unexpected("invalid value for header " + name);
    // libcurl drops a header written "Name:"; "Name;" sends it with an empty value.
    if (!add(value.empty() ? name + ";" : name + ": " + value)) return std::unexpected(std::string("out of memory"));
  }
  // libcurl would add a form content type and an Expect header the caller never asked for.
  if (request.body && !has_header(request.headers, "Content-Type") && !add("Content-Type:"))
    return std::unexpected(std::string("out of memory"));
  if (!has_header(request.headers, "Expect") && !add("Expect:")) return std::unexpected(std::string("out of memory"));
  return list;
}

// libcurl does not copy the body, so the request must outlive the transfer. Setting a body already
// selects POST, and the size is given so that zero bytes inside it are sent. Other methods, GET
// with a body among them, then replace only the method word.
void set_method(CURL* curl, const HttpRequest& request) {
  if (request.body) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->data());
  }
  if (request.method == "GET" && !request.body) {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (request.method == "POST") {
    // Without this empty body the handle would stay at its default, GET.
    if (!request.body) curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
  } else {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
}

void set_trust(CURL* curl) {
  // OpenSSL's own convention; libcurl's built-in paths would otherwise win.
  if (const char* file = std::getenv("SSL_CERT_FILE"); file && *file) curl_easy_setopt(curl, CURLOPT_CAINFO, file);
  if (const char* dir = std::getenv("SSL_CERT_DIR"); dir && *dir) curl_easy_setopt(curl, CURLOPT_CAPATH, dir);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 requires the certificate to match the host name, in addition to the chain check above.
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
}

// Codes for failed name lookup, connection or TLS set-up. A timeout is not listed because it can
// strike at any point; transfer_failure places it by timing.
bool is_connect_failure(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED:
      return true;
    default:
      return false;
  }
}

bool is_build_failure(CURLcode code) {
  return code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_BAD_FUNCTION_ARGUMENT;
}

HttpFailure build_failure(std::string reason) {
  return {.stage = HttpFailure::Stage::Build, .reason = std::move(reason)};
}

HttpFailure transfer_failure(CURL* curl, CURLcode code, const Transfer& transfer, const char* error) {
  HttpFailure failure{.status = transfer.final_status};
  if (code == CURLE_ABORTED_BY_CALLBACK) {
    failure.cancelled = true;
    failure.reason = "request cancelled";
  } else {
    failure.reason = curl_easy_strerror(code);
    failure.detail = error;
  }
  failure.timed_out = code == CURLE_OPERATION_TIMEDOUT;
  // Zero until the connection, TLS included, was ready to carry the request.
  curl_off_t ready = 0;
  // A timeout with ready still 0 counts as Connect. With ready above 0 it counts as Receive once a
  // final head has arrived, and otherwise the stage keeps its default.
  curl_easy_getinfo(curl, CURLINFO_PRETRANSFER_TIME_T, &ready);
  if (is_build_failure(code))
    failure.stage = HttpFailure::Stage::Build;
  else if (is_connect_failure(code) || (failure.timed_out && ready == 0))
    failure.stage = HttpFailure::Stage::Connect;
  else if (transfer.final_status)
    failure.stage = HttpFailure::Stage::Receive;
  return failure;
}

}  // namespace

std::string HttpFailure::text() const { return detail.empty() ? reason : reason + ": " + detail; }

std::expected<HttpResponse, std::string> send_http_request(const HttpRequest& request) {
  auto response = perform_http_request(request);
  if (!response) return std::unexpected(response.error().text());
  return std::move(*response);
}

std::expected<HttpResponse, HttpFailure> perform_http_request(const HttpRequest& request) {
  if (!is_token(request.method)) return std::unexpected(build_failure("invalid method: " + request.method));
  auto headers = header_list(request);
  // Bad input is turned away here, before any handle exists or anything is sent.
  if (!headers) return std::unexpected(build_failure(headers.error()));

  init_curl_once();
  Easy easy(curl_easy_init(), curl_easy_cleanup);
  if (!easy) return std::unexpected(build_failure("could not start an HTTP request"));
  CURL* curl = easy.get();
  Transfer transfer{.response = {}, .cancelled = request.cancelled, .sink = &request.body_sink};
  // Starts empty because libcurl may fail without writing a message; text() then shows the reason
  // alone.
  char error[CURL_ERROR_SIZE] = "";

  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  // Any other scheme fails with CURLE_UNSUPPORTED_PROTOCOL, which is reported as a Build failure.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals for timeouts, which would affect the whole process and not
  // just this thread.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  // libcurl keeps only the pointer. headers is declared before easy and so destroyed after it,
  // which keeps the list valid for the life of the handle.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers->get());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.count()));
  // libcurl reads 0 as no limit here, and as its own default for the connect timeout above.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_timeout.count()));
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  // Progress calls are off by default; without this line on_progress would not run and cancelling
  // would have no effect.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  set_trust(curl);
  if (request.connections) request.connections->attach(curl);
  set_method(curl, request);

  CURLcode code = curl_easy_perform(curl);
  // Only transport failures end here. A 404 or 500 is a completed transfer and is returned as a
  // response with that status.
  if (code != CURLE_OK) return std::unexpected(transfer_failure(curl, code, transfer, error));
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &transfer.response.status);
  char* effective = nullptr;
  curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
  // The effective URL belongs to the handle, so it is copied into the response before easy frees
  // it.
  transfer.response.url = effective ? effective : request.url;
  return std::move(transfer.response);
}

}  // namespace ve::platform
