#include "src/lib/page_calls.hpp"

#include <nlohmann/json.hpp>

namespace ve::lib {
namespace {

std::optional<std::string> app_info(const config::AppConfiguration& config, std::string_view command) {
  if (command == "name") return config.package.name;
  if (command == "version") return config.package.version;
  if (command == "identifier") return config.identifier;
  return std::nullopt;
}

}  // namespace

void route_page_call(platform::App& app, std::string name, std::string, std::unique_ptr<platform::Reply> reply) {
  constexpr std::string_view app_prefix = "plugin:app|";
  if (std::string_view(name).starts_with(app_prefix)) {
    if (auto value = app_info(app.config(), std::string_view(name).substr(app_prefix.size()))) {
      reply->resolve(nlohmann::json(*value).dump());
      return;
    }
  }
  reply->reject(nlohmann::json("Command " + name + " not found").dump());
}

}  // namespace ve::lib
