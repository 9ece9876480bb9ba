/*
 * Opens a URL outside the page at the request of page script. The URL is read and checked against
 * the configured scope on the calling thread, and a task then runs the launcher and answers with
 * null or the launcher's error. The default launcher goes through GIO.
 */
#include "src/platform/page_services/opener_service.hpp"

#include <gio/gio.h>

#include "src/platform/net/url_scope.hpp"
#include "src/platform/page_services/page_call.hpp"

namespace ve::platform {
namespace {

using nlohmann::json;

class OpenerService : public PageService {
 public:
  OpenerService(config::Scope scope, UrlLauncher launch) : scope_(std::move(scope)), launch_(std::move(launch)) {}

  std::string_view name() const override { return "opener"; }
  std::expected<ServiceStart, std::string> initialize(App&) override { return ServiceStart::Continue; }

  void call(App& app, std::string_view command, const json& args, std::unique_ptr<Reply> reply) override {
    if (command == "open_url") return open_url(app, args, std::move(reply));
    // A known command gets its own refusal, distinct from the answer to an unknown name.
    if (command == "reveal_item_in_dir") return reject_text(*reply, "not supported");
    reject_text(*reply, std::string(command) + " is not a command of the URL opener");
  }

 private:
  void open_url(App& app, const json& args, std::unique_ptr<Reply> reply) {
    auto url = PageArgs("open_url", args).text("url");
    // An explicit null counts as no choice of program and is let through.
    if (!url) return reject_text(*reply, url.error());
    // Naming the program to open with would let page script start any program.
    if (auto with = args.find("with"); with != args.end() && !with->is_null())
      return reject_text(*reply, "opening with a chosen program is not supported");
    if (!scope_permits(scope_, *url)) return reject_text(*reply, "Not allowed to open url " + *url);
    // The closure copies the launcher and the URL, so it needs neither the service nor the
    // arguments once it runs.
    app.tasks().spawn("opener", [launch = launch_, target = *url, reply = std::shared_ptr<Reply>(std::move(reply))] {
      auto launched = launch(target);
      launched ? resolve_json(*reply, nullptr) : reject_text(*reply, launched.error());
    });
  }

  config::Scope scope_;
  UrlLauncher launch_;
};

}  // namespace

std::expected<void, std::string> launch_default_handler(const std::string& url) {
  GError* error = nullptr;
  // GLib fills in error when the launch fails; the null test below covers a failure without
  // details.
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return {};
  std::string message = "could not open " + url + (error ? std::string(": ") + error->message : "");
  // Frees the error, so the message must have been copied out of it first.
  g_clear_error(&error);
  return std::unexpected(std::move(message));
}

std::unique_ptr<PageService> make_opener_service(config::Scope scope, UrlLauncher launch) {
  return std::make_unique<OpenerService>(std::move(scope), std::move(launch));
}

}  // namespace ve::platform
