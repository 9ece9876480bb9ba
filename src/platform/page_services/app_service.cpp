/*
 * Answers the page's questions about the application's name, version and the like from the
 * configuration and the engine. It keeps no state: a call compares the command in turn, and the
 * first match answers and returns, so a reply is given one answer.
 */
#include "src/platform/page_services/app_service.hpp"

#include "src/platform/page_services/page_call.hpp"

namespace ve::platform {
namespace {

class AppService : public PageService {
 public:
  std::string_view name() const override { return "app"; }
  std::expected<ServiceStart, std::string> initialize(App&) override { return ServiceStart::Continue; }

  // The arguments are ignored; the reply is owned here and destroyed when the call returns, after
  // it has been answered.
  void call(App& app, std::string_view command, const nlohmann::json&, std::unique_ptr<Reply> reply) override {
    const config::AppConfiguration& c = app.config();
    if (command == "name") return resolve_json(*reply, c.package.name);
    if (command == "version") return resolve_json(*reply, c.package.version);
    if (command == "identifier") return resolve_json(*reply, c.identifier);
    if (command == "shell_version") return resolve_json(*reply, shell_version());
    // The program cannot tell which package it was installed from.
    if (command == "bundle_type") return resolve_json(*reply, nullptr);
    // The page receives every event anyway; nothing to record.
    if (command == "register_listener" || command == "remove_listener") return resolve_json(*reply, nullptr);
    reject_text(*reply, "app command " + std::string(command) + " is not supported");
  }
};

}  // namespace

std::unique_ptr<PageService> make_app_service() { return std::make_unique<AppService>(); }

}  // namespace ve::platform
