/*
 * Carries out the page's HTTP requests in steps, tied together by a request id. fetch checks the
 * arguments and the scope, starts the request on a task and answers with the id at once;
 * fetch_send then waits for the status and headers, and fetch_read_body for the bytes. The task
 * delivers the whole response in one go to a Pending, which the later commands find through
 * Requests. Replies that had to wait are sent from the task's thread.
 */
#include "src/platform/http_service.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "src/platform/http_client.hpp"
#include "src/platform/page_call.hpp"
#include "src/platform/url_scope.hpp"

namespace ve::platform {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using Outcome = std::expected<HttpResponse, std::string>;

// One request from fetch until its body is read, it fails or it is cancelled.
class Pending {
 public:
  std::atomic<bool> cancelled{false};

  // Stores the outcome and takes the waiters under the lock, but calls them after releasing it, so
  // a callback may use this object again without deadlock. A waiter that comes later finds the
  // outcome set and runs at once.
  void finish(Outcome outcome) {
    std::vector<std::function<void(const Outcome&)>> waiting;
    {
      std::lock_guard lock(m_);
      outcome_ = std::move(outcome);
      waiting.swap(waiters_);
    }
    for (auto& fn : waiting) fn(*outcome_);
  }

  // Runs fn with the outcome, now or when it arrives. The outcome never changes once set.
  void when_done(std::function<void(const Outcome&)> fn) {
    {
      std::lock_guard lock(m_);
      if (!outcome_) {
        waiters_.push_back(std::move(fn));
        return;
      }
    }
    fn(*outcome_);
  }

 private:
  std::mutex m_;
  std::optional<Outcome> outcome_;
  std::vector<std::function<void(const Outcome&)>> waiters_;
};

// The table of open requests. Ids count up from 1 and are not reused, so a late command cannot
// reach a newer request by mistake.
class Requests {
 public:
  std::uint64_t add(std::shared_ptr<Pending> pending) {
    std::lock_guard lock(m_);
    std::uint64_t rid = next_++;
    by_rid_.emplace(rid, std::move(pending));
    return rid;
  }
  // Returns a shared pointer, so the request stays valid for the caller even if another thread
  // forgets the id meanwhile.
  std::shared_ptr<Pending> find(std::uint64_t rid) {
    std::lock_guard lock(m_);
    auto it = by_rid_.find(rid);
    return it == by_rid_.end() ? nullptr : it->second;
  }
  void forget(std::uint64_t rid) {
    std::lock_guard lock(m_);
    by_rid_.erase(rid);
  }

 private:
  std::mutex m_;
  std::uint64_t next_ = 1;
  std::map<std::uint64_t, std::shared_ptr<Pending>> by_rid_;
};

// Null gives an empty list. Order and repeated names are kept, and one malformed pair rejects the
// whole list.
std::expected<HttpHeaders, std::string> read_headers(const json& value) {
  HttpHeaders headers;
  if (value.is_null()) return headers;
  if (!value.is_array()) return std::unexpected(std::string("headers must be a list of [name, value] pairs"));
  for (const auto& pair : value) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
      return std::unexpected(std::string("headers must be a list of [name, value] pairs"));
    headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
  }
  return headers;
}

// Null means no body, while an empty list means a body of zero bytes. [72, 105] becomes "Hi"; 256,
// -1 or 1.5 rejects the whole list.
std::expected<std::optional<std::string>, std::string> read_bytes(const json& value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_array()) return std::unexpected(std::string("data must be a list of bytes or null"));
  std::string bytes;
  bytes.reserve(value.size());
  for (const auto& b : value) {
    if (!b.is_number_unsigned() || b.get<std::uint64_t>() > 255)
      return std::unexpected(std::string("data must be a list of bytes or null"));
    bytes.push_back(static_cast<char>(b.get<std::uint64_t>()));
  }
  return bytes;
}

// Gives a shared null for a missing key, so callers treat absent and null alike. Otherwise the
// reference points into `object` and is valid only as long as that is.
const json& member(const json& object, const char* key) {
  static const json absent;
  auto it = object.find(key);
  return it == object.end() ? absent : *it;
}

// Only url is required. Without a method or connectTimeout the defaults of HttpRequest stay, GET
// and 10 seconds; the total timeout cannot be set from the page.
std::expected<HttpRequest, std::string> read_client_config(const json& args) {
  if (!args.is_object()) return std::unexpected(std::string("clientConfig must be an object"));
  const json& config = member(args, "clientConfig");
  if (!config.is_object()) return std::unexpected(std::string("clientConfig must be an object"));
  HttpRequest request;
  const json& method = member(config, "method");
  if (!method.is_null() && !method.is_string()) return std::unexpected(std::string("method must be a text"));
  if (method.is_string()) request.method = method.get<std::string>();
  const json& url = member(config, "url");
  if (!url.is_string()) return std::unexpected(std::string("url must be a text"));
  request.url = url.get<std::string>();
  auto headers = read_headers(member(config, "headers"));
  if (!headers) return std::unexpected(headers.error());
  request.headers = std::move(*headers);
  auto body = read_bytes(member(config, "data"));
  if (!body) return std::unexpected(body.error());
  request.body = std::move(*body);
  const json& timeout = member(config, "connectTimeout");
  if (!timeout.is_null()) {
    if (!timeout.is_number_unsigned()) return std::unexpected(std::string("connectTimeout must be milliseconds"));
    request.connect_timeout = std::chrono::milliseconds(timeout.get<std::uint64_t>());
  }
  return request;
}

ordered_json head_of(const HttpResponse& response, std::uint64_t rid) {
  auto headers = ordered_json::array();
  // Pairs in a list, not an object, so that repeated names such as Set-Cookie all reach the page.
  for (const auto& [name, value] : response.headers) headers.push_back(ordered_json::array({name, value}));
  return ordered_json{{"status", response.status},
                      {"statusText", response.status_text},
                      {"headers", headers},
                      {"url", response.url},
                      {"rid", rid}};
}

ordered_json bytes_of(const std::string& body) {
  auto bytes = ordered_json::array();
  bytes.get_ref<ordered_json::array_t&>().reserve(body.size());
  // Read as unsigned char, or bytes from 128 up could turn into negative numbers: 0xFF must arrive
  // as 255.
  for (unsigned char c : body) bytes.push_back(c);
  return bytes;
}

class HttpService : public PageService {
 public:
  explicit HttpService(config::Scope scope) : scope_(std::move(scope)) {}

  std::string_view name() const override { return "http"; }
  std::expected<ServiceStart, std::string> initialize(App&) override { return ServiceStart::Continue; }

  void call(App& app, std::string_view command, const json& args, std::unique_ptr<Reply> reply) override {
    // fetch goes first because it has no id yet; the other commands must bring one.
    if (command == "fetch") return fetch(app, args, std::move(reply));
    auto rid = PageArgs(command, args).u32("rid");
    if (!rid) return reject_text(*reply, rid.error());
    // Comes before the lookup, so cancelling an id that is already gone still succeeds.
    if (command == "fetch_cancel") return cancel(*rid, std::move(reply));
    // This shared pointer keeps the Pending, and the outcome inside it, alive while send or
    // read_body runs a callback that removes the id from the table.
    auto pending = requests_->find(*rid);
    if (!pending) return reject_text(*reply, "no request with id " + std::to_string(*rid));
    if (command == "fetch_send") return send(*rid, *pending, std::move(reply));
    if (command == "fetch_read_body") return read_body(*rid, *pending, std::move(reply));
    reject_text(*reply, std::string(command) + " is not a command of the HTTP client");
  }

 private:
  void fetch(App& app, const json& args, std::unique_ptr<Reply> reply) {
    auto request = read_client_config(args);
    if (!request) return reject_text(*reply, request.error());
    if (!scope_permits(scope_, request->url))
      return reject_text(*reply, "url not allowed on the configured scope: " + request->url);
    auto pending = std::make_shared<Pending>();
    // The flag lives in the Pending. The task's lambda holds that object too, so the pointer stays
    // valid after the id is forgotten.
    request->cancelled = &pending->cancelled;
    std::uint64_t rid = requests_->add(pending);
    app.tasks().spawn([request = std::move(*request), pending] { pending->finish(send_http_request(request)); });
    resolve_json(*reply, rid);
  }

  // A failure removes the id, since there is no body to read; on success it stays for
  // fetch_read_body. The reply becomes a shared_ptr because std::function needs a callable that
  // can be copied.
  void send(std::uint64_t rid, Pending& pending, std::unique_ptr<Reply> reply) {
    pending.when_done([reply = std::shared_ptr<Reply>(std::move(reply)), requests = requests_, rid](const Outcome& o) {
      if (!o) {
        requests->forget(rid);
        return reject_text(*reply, o.error());
      }
      resolve_json(*reply, head_of(*o, rid));
    });
  }

  // Forgets the id before answering, so a read that comes after this is rejected as an unknown id.
  void read_body(std::uint64_t rid, Pending& pending, std::unique_ptr<Reply> reply) {
    pending.when_done([reply = std::shared_ptr<Reply>(std::move(reply)), requests = requests_, rid](const Outcome& o) {
      requests->forget(rid);
      if (!o) return reject_text(*reply, o.error());
      resolve_json(*reply, bytes_of(o->body));
    });
  }

  void cancel(std::uint64_t rid, std::unique_ptr<Reply> reply) {
    // Whoever still waits on the request is answered "request cancelled" when it stops.
    if (auto pending = requests_->find(rid)) pending->cancelled = true;
    requests_->forget(rid);
    resolve_json(*reply, nullptr);
  }

  config::Scope scope_;
  // Shared with the waiting callbacks, which can then still remove their id even if the service
  // has gone.
  std::shared_ptr<Requests> requests_ = std::make_shared<Requests>();
};

}  // namespace

std::unique_ptr<PageService> make_http_service(config::Scope scope) {
  return std::make_unique<HttpService>(std::move(scope));
}

}  // namespace ve::platform
