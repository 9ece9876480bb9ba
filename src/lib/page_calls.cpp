#include "src/lib/page_calls.hpp"

#include <nlohmann/json.hpp>

#include "config/access_list.hpp"
#include "src/lib/commands/dispatcher.hpp"
#include "src/platform/page_services/page_call.hpp"
#include "src/platform/runtime/held_signals.hpp"

namespace ve::lib {
namespace {

// No text, or null, means no arguments. Calls are parsed on the UI thread, where a
// signal in mid-parse would turn a whole number into a fraction (held_signals.hpp).
std::optional<nlohmann::json> parse_args(const std::string& text) {
  if (text.empty()) return nlohmann::json::object();
  nlohmann::json args;
  {
    const platform::AsyncSignalsHeld held;
    args = nlohmann::json::parse(text, nullptr, false);
  }
  if (args.is_discarded()) return std::nullopt;
  if (args.is_null()) return nlohmann::json::object();
  return args;
}

// The bridge takes calls only from the program's own page in this window.
constexpr std::string_view calling_window = "main";

void route_service_call(platform::App& app, const std::string& key, const std::string& args_json,
                        std::unique_ptr<platform::Reply> reply) {
  auto granted = config::check_permission(config::page_access_list(), key, calling_window, true);
  if (!granted) return reply->reject(platform::json_text(granted.error()));
  // Every granted key reads "plugin:<service>|<command>".
  std::string_view rest = std::string_view(key).substr(config::plugin_prefix.size());
  std::string_view service = rest.substr(0, rest.find('|'));
  std::string_view command = rest.substr(service.size() + 1);
  auto* target = app.page_service(service);
  if (!target) return reply->reject(platform::json_text(key + " is not supported on this desktop"));
  auto args = parse_args(args_json);
  if (!args)
    return reply->reject(platform::json_text("invalid args for command `" + key + "`: the arguments are not JSON"));
  target->call(app, command, *args, std::move(reply));
}

}  // namespace

void route_page_call(platform::App& app, std::string name, std::string args_json,
                     std::unique_ptr<platform::Reply> reply) {
  if (name.starts_with(config::plugin_prefix)) return route_service_call(app, name, args_json, std::move(reply));
  if (!std::string_view(name).starts_with("plugin:")) {
    auto args = parse_args(args_json);
    if (!args) {
      reply->reject(platform::json_text("invalid args for command `" + name + "`: the arguments are not JSON"));
      return;
    }
    commands::CommandCall call{name, std::move(*args), std::move(reply), app.handle()};
    if (commands::dispatch_command(std::move(call))) return;
    reply = std::move(call.reply);
  }
  reply->reject(platform::json_text("Command " + name + " not found"));
}

}  // namespace ve::lib
