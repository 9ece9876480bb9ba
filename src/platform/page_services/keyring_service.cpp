/*
 * Lets page script read, write and delete credentials that belong to this application. Each call
 * is first decoded in full into a closure holding its own copies of the arguments, and a
 * background task then runs that closure on the store and answers the page. A call with bad
 * arguments is therefore rejected before the store is touched. The password and secret commands
 * address the same entries by service and user, and differ in whether the value travels as text or
 * as bytes.
 */
#include "src/platform/page_services/keyring_service.hpp"

#include <algorithm>
#include <functional>

#include "src/platform/page_services/page_call.hpp"

namespace ve::platform {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// What a command does with the store; the answer's JSON or the error's text.
using Work = std::function<std::expected<ordered_json, CredentialError>(CredentialStore&)>;

ordered_json bytes_json(const SecretBytes& bytes) {
  ordered_json out = ordered_json::array();
  for (std::uint8_t b : bytes) out.push_back(b);
  return out;
}

// An absent entry reads as null; every other failure rejects.
template <class T>
std::expected<ordered_json, CredentialError> null_when_absent(std::expected<T, CredentialError> got,
                                                              ordered_json (*to_json)(const T&)) {
  if (got) return to_json(*got);
  // Absence becomes a successful null, so the page can tell "nothing stored" from a store that
  // failed.
  if (got.error().kind == CredentialError::Kind::NotFound) return nullptr;
  return std::unexpected(got.error());
}

// Unlike the reads, this lets every error through, NotFound included, so a removal that reports a
// missing entry is rejected.
std::expected<ordered_json, CredentialError> as_null(std::expected<void, CredentialError> done) {
  if (!done) return std::unexpected(done.error());
  return nullptr;
}

// A view that owns nothing: the string must outlive the span. The length comes from size(), so
// zero bytes inside the text are kept.
std::span<const std::uint8_t> text_bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class KeyringService : public PageService {
 public:
  explicit KeyringService(std::shared_ptr<CredentialStore> store) : store_(std::move(store)) {}
  std::string_view name() const override { return "keyring"; }
  std::expected<ServiceStart, std::string> initialize(App&) override { return ServiceStart::Continue; }

  void call(App& app, std::string_view command, const json& args, std::unique_ptr<Reply> reply) override {
    auto work = decode(app, command, PageArgs(command, args));
    if (!work) return reject_text(*reply, work.error());
    // Shared rather than unique, so that the task's closure can be copied.
    std::shared_ptr<Reply> r(std::move(reply));
    // The task takes its own reference to the store and so does not depend on the service staying
    // alive.
    app.tasks().spawn("credential store " + std::string(command), [store = store_, work = std::move(*work), r] {
      auto answer = work(*store);
      if (!answer) return reject_text(*r, answer.error().message);
      resolve_json(*r, *answer);
    });
  }

 private:
  // Reads the arguments on the UI thread; the store is used only in the task.
  static std::expected<Work, std::string> decode(App& app, std::string_view command, const PageArgs& a) {
    // A command added here also needs its own branch below, because whatever matches no branch
    // falls through to the removal at the end.
    static constexpr std::string_view kCommands[] = {"get_password", "set_password", "delete_password",
                                                     "get_secret",   "set_secret",   "delete_secret"};
    if (std::ranges::find(kCommands, command) == std::end(kCommands))
      return std::unexpected("keyring command " + std::string(command) + " is not supported");
    auto service = a.text("service");
    if (!service) return std::unexpected(service.error());
    // An exact comparison, made before any closure is built, so each piece of work returned below
    // is bound to this application's own entries.
    if (*service != app.config().identifier)
      return std::unexpected("credential service \"" + *service + "\" is not this application's");
    auto user = a.text("user");
    if (!user) return std::unexpected(user.error());
    // Copied into the closures by value, because they run after the arguments are gone.
    const std::string s = *service, u = *user;

    if (command == "get_password")
      return [s, u](CredentialStore& c) {
        // The template argument is spelled out because a lambda's conversion to a function pointer
        // is not considered when the type is deduced.
        return null_when_absent<std::string>(get_text(c, s, u), [](const std::string& t) { return ordered_json(t); });
      };
    if (command == "get_secret")
      return [s, u](CredentialStore& c) { return null_when_absent<SecretBytes>(c.get(s, u), bytes_json); };
    if (command == "set_password") {
      auto password = a.text("password");
      if (!password) return std::unexpected(password.error());
      // The span handed to the store points into p, which the closure owns for as long as the call
      // lasts.
      return [s, u, p = *password](CredentialStore& c) { return as_null(c.set(s, u, text_bytes(p))); };
    }
    if (command == "set_secret") {
      auto secret = a.bytes("secret");
      if (!secret) return std::unexpected(secret.error());
      return [s, u, b = *secret](CredentialStore& c) { return as_null(c.set(s, u, b)); };
    }
    // delete_password and delete_secret: the same entry
    return [s, u](CredentialStore& c) { return as_null(c.remove(s, u)); };
  }

  std::shared_ptr<CredentialStore> store_;
};

}  // namespace

std::unique_ptr<PageService> make_keyring_service(std::shared_ptr<CredentialStore> store) {
  return std::make_unique<KeyringService>(std::move(store));
}

}  // namespace ve::platform
