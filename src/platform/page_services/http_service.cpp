/*
 * Runs HTTP requests for page script in separate steps. A fetch decodes its configuration, checks
 * the URL against the scope, files a Pending under a new id and answers with that id while a task
 * performs the request. The page then passes the id back to get the status and headers, and after
 * that the body. The task hands its outcome to the Pending, which answers whoever is waiting or
 * asks later. Reading the body drops the id, so the head has to be asked for first.
 */
#include "src/platform/page_services/http_service.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "src/platform/net/http_client.hpp"
#include "src/platform/net/url_scope.hpp"
#include "src/platform/page_services/page_call.hpp"

namespace ve::platform {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using Outcome = std::expected<HttpResponse, HttpFailure>;

// One request from fetch until its body is read, it fails or it is cancelled.
class Pending {
 public:
  // The running request holds a raw pointer to this flag; the task's own shared_ptr to the Pending
  // keeps it valid until the transfer ends.
  std::atomic<bool> cancelled{false};

  void finish(Outcome outcome) {
    std::vector<std::function<void(const Outcome&)>> waiting;
    {
      // The outcome is stored and the waiters are taken under one lock, so a callback arriving at
      // the same moment either sees the outcome or is in the list taken here; none is lost or run
      // twice.
      std::lock_guard lock(m_);
      outcome_ = std::move(outcome);
      waiting.swap(waiters_);
    }
    // Called with the lock released, so a callback may call when_done again without deadlock.
    // Reading outcome_ unlocked relies on it being set just once.
    for (auto& fn : waiting) fn(*outcome_);
  }

  // Runs fn with the outcome, now or when it arrives. The outcome never changes once set.
  void when_done(std::function<void(const Outcome&)> fn) {
    {
      std::lock_guard lock(m_);
      // The test and the push share one lock; otherwise finish could run between them and the
      // callback would never be called.
      if (!outcome_) {
        waiters_.push_back(std::move(fn));
        return;
      }
    }
    // Here the callback runs on the caller's thread, whereas a queued one runs on the thread that
    // calls finish.
    fn(*outcome_);
  }

 private:
  std::mutex m_;
  std::optional<Outcome> outcome_;
  std::vector<std::function<void(const Outcome&)>> waiters_;
};

// Maps ids to requests under its own lock. It is held by shared_ptr so that callbacks can drop an
// id without needing the service itself.
class Requests {
 public:
  std::uint64_t add(std::shared_ptr<Pending> pending) {
    std::lock_guard lock(m_);
    std::uint64_t rid = next_++;
    by_rid_.emplace(rid, std::move(pending));
    return rid;
  }
  // Hands out a shared_ptr, so a request found here stays alive even if another thread forgets its
  // id meanwhile. An unknown id gives null.
  std::shared_ptr<Pending> find(std::uint64_t rid) {
    std::lock_guard lock(m_);
    auto it = by_rid_.find(rid);
    return it == by_rid_.end() ? nullptr : it->second;
  }
  // Drops just the registry's reference: a task still running keeps the request alive. Forgetting
  // an id twice does nothing.
  void forget(std::uint64_t rid) {
    std::lock_guard lock(m_);
    by_rid_.erase(rid);
  }

 private:
  std::mutex m_;
  std::uint64_t next_ = 1;
  std::map<std::uint64_t, std::shared_ptr<Pending>> by_rid_;
};

// One header as the page sends it: [name, value].
Decoded<std::pair<std::string, std::string>> decode_header(const json& value) {
  if (!value.is_array()) return std::unexpected(invalid_type(value, "a tuple of size 2"));
  // For example ["Accept"] fails with "invalid length 1, expected a tuple of size 2".
  if (value.size() != 2)
    return std::unexpected("invalid length " + std::to_string(value.size()) + ", expected a tuple of size 2");
  auto name = decode_text(value[0]);
  if (!name) return std::unexpected(name.error());
  auto text = decode_text(value[1]);
  if (!text) return std::unexpected(text.error());
  return std::pair{std::move(*name), std::move(*text)};
}

Decoded<HttpHeaders> decode_headers(const json& value) { return decode_list(value, decode_header); }

// The members of clientConfig are read as the call's own arguments are; all but
// the url may be absent or null.
std::expected<HttpRequest, std::string> read_client_config(const PageArgs& args) {
  auto config = args.optional_object("clientConfig");
  if (!config) return std::unexpected(config.error());
  // The outer result reports a value that could not be read, the inner one an absent value. For
  // clientConfig absence is an error too, while for the optional members below it leaves the
  // request's default in place.
  if (!*config) return std::unexpected(args.missing("clientConfig"));
  const PageArgs c(args.command(), **config);
  HttpRequest request;
  auto method = c.optional("method", decode_text);
  if (!method) return std::unexpected(method.error());
  if (*method) request.method = std::move(**method);
  auto url = c.text("url");
  if (!url) return std::unexpected(url.error());
  request.url = std::move(*url);
  auto headers = c.optional("headers", decode_headers);
  if (!headers) return std::unexpected(headers.error());
  if (*headers) request.headers = std::move(**headers);
  auto data = c.optional("data", decode_bytes);
  if (!data) return std::unexpected(data.error());
  // The bytes are taken as they are, with no text encoding applied: [104, 105] becomes the body
  // "hi".
  if (*data) request.body = std::string((*data)->begin(), (*data)->end());
  auto timeout = c.optional("connectTimeout", decode_u64);
  if (!timeout) return std::unexpected(timeout.error());
  if (*timeout) request.connect_timeout = std::chrono::milliseconds(**timeout);
  return request;
}

ordered_json head_of(const HttpResponse& response, std::uint64_t rid) {
  auto headers = ordered_json::array();
  // Pairs in an array keep repeated header names and their order, which an object keyed by name
  // could not.
  for (const auto& [name, value] : response.headers) headers.push_back(ordered_json::array({name, value}));
  return ordered_json{{"status", response.status},
                      {"statusText", response.status_text},
                      {"headers", headers},
                      {"url", response.url},
                      {"rid", rid}};
}

// A failure after the request may have reached the server carries that fact, since a
// caller must not take such a request for one that never left.
void reject_failure(Reply& reply, const HttpFailure& failure) {
  // A cancelled request gets the plain text whatever stage it had reached.
  const bool may_have_arrived =
      !failure.cancelled && (failure.stage == HttpFailure::Stage::Send || failure.stage == HttpFailure::Stage::Receive);
  if (!may_have_arrived) return reject_text(reply, failure.text());
  reply.reject(json_text(ordered_json{{"message", failure.text()}, {"sent", true}}));
}

ordered_json bytes_of(const std::string& body) {
  auto bytes = ordered_json::array();
  bytes.get_ref<ordered_json::array_t&>().reserve(body.size());
  // The loop variable is unsigned so that a byte such as 0xFF is sent as 255 and not as -1.
  for (unsigned char c : body) bytes.push_back(c);
  return bytes;
}

class HttpService : public PageService {
 public:
  explicit HttpService(config::Scope scope) : scope_(std::move(scope)) {}

  std::string_view name() const override { return "http"; }
  std::expected<ServiceStart, std::string> initialize(App&) override { return ServiceStart::Continue; }

  void call(App& app, std::string_view command, const json& args, std::unique_ptr<Reply> reply) override {
    // The order of the tests matters. A fetch has no rid yet, so it goes first; cancelling comes
    // before the lookup, so that cancelling a finished or unknown request still succeeds; the
    // remaining commands need a request that is still on file.
    if (command == "fetch") return fetch(app, args, std::move(reply));
    auto rid = PageArgs(command, args).u32("rid");
    if (!rid) return reject_text(*reply, rid.error());
    if (command == "fetch_cancel") return cancel(*rid, std::move(reply));
    auto pending = requests_->find(*rid);
    if (!pending) return reject_text(*reply, "no request with id " + std::to_string(*rid));
    if (command == "fetch_send") return send(*rid, *pending, std::move(reply));
    if (command == "fetch_read_body") return read_body(*rid, *pending, std::move(reply));
    reject_text(*reply, std::string(command) + " is not a command of the HTTP client");
  }

 private:
  void fetch(App& app, const json& args, std::unique_ptr<Reply> reply) {
    auto request = read_client_config(PageArgs("fetch", args));
    if (!request) return reject_text(*reply, request.error());
    // Checked before anything is registered, so a refused URL leaves neither an id nor a task
    // behind.
    if (!scope_permits(scope_, request->url))
      return reject_text(*reply, "url not allowed on the configured scope: " + request->url);
    auto pending = std::make_shared<Pending>();
    request->cancelled = &pending->cancelled;
    std::uint64_t rid = requests_->add(pending);
    // The task may finish before the page has even received the id. That is harmless, since the
    // Pending keeps the outcome for a later when_done.
    app.tasks().spawn("HTTP",
                      [request = std::move(*request), pending] { pending->finish(perform_http_request(request)); });
    resolve_json(*reply, rid);
  }

  void send(std::uint64_t rid, Pending& pending, std::unique_ptr<Reply> reply) {
    // The reply moves into a shared_ptr because std::function needs a copyable callable. Capturing
    // requests_ instead of this lets the callback run after the service is gone. On success the id
    // stays on file for the body to be read.
    pending.when_done([reply = std::shared_ptr<Reply>(std::move(reply)), requests = requests_, rid](const Outcome& o) {
      if (!o) {
        requests->forget(rid);
        return reject_failure(*reply, o.error());
      }
      resolve_json(*reply, head_of(*o, rid));
    });
  }

  // The reference stays valid during when_done because call() holds a shared_ptr to the same
  // Pending.
  void read_body(std::uint64_t rid, Pending& pending, std::unique_ptr<Reply> reply) {
    pending.when_done([reply = std::shared_ptr<Reply>(std::move(reply)), requests = requests_, rid](const Outcome& o) {
      // Dropped on success and failure alike, so a second read of the same id is told that no such
      // request exists.
      requests->forget(rid);
      if (!o) return reject_failure(*reply, o.error());
      resolve_json(*reply, bytes_of(o->body));
    });
  }

  void cancel(std::uint64_t rid, std::unique_ptr<Reply> reply) {
    // Whoever still waits on the request is answered "request cancelled" when it stops.
    if (auto pending = requests_->find(rid)) pending->cancelled = true;
    // The page is answered at once, without waiting for the transfer to stop. Later calls with
    // this id no longer find it.
    requests_->forget(rid);
    resolve_json(*reply, nullptr);
  }

  config::Scope scope_;
  std::shared_ptr<Requests> requests_ = std::make_shared<Requests>();
};

}  // namespace

std::unique_ptr<PageService> make_http_service(config::Scope scope) {
  return std::make_unique<HttpService>(std::move(scope));
}

}  // namespace ve::platform
