/*
 * Lets the page send events and obtain listener ids. The event name is checked before a listen or
 * emit is acted on; emitting passes the payload to the application, while listening only hands out
 * a number and stores no listener.
 */
#include "src/platform/page_services/event_service.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "src/platform/page_services/page_call.hpp"

namespace ve::platform {
namespace {

using nlohmann::json;

class EventService : public PageService {
 public:
  std::string_view name() const override { return "event"; }
  std::expected<ServiceStart, std::string> initialize(App&) override { return ServiceStart::Continue; }

  void call(App& app, std::string_view command, const json& args, std::unique_ptr<Reply> reply) override {
    const PageArgs a(command, args);
    // Answered before the event name is read, so it succeeds without one.
    if (command == "unlisten") return resolve_json(*reply, nullptr);
    auto event = a.text("event");
    if (!event) return reject_text(*reply, event.error());
    if (!is_event_name(*event))
      return reject_text(
          *reply, "invalid event name \"" + *event + "\": only letters, digits, '-', '/', ':' and '_' are allowed");
    if (command == "listen") return resolve_json(*reply, next_id_++);
    if (command == "emit" || command == "emit_to") {
      // One window holds the one page, so "emit_to" reaches the same listeners.
      auto payload = a.value("payload");
      // A missing payload is sent as null, just like an explicit null.
      app.emit(*event, payload ? **payload : json(nullptr));
      return resolve_json(*reply, nullptr);
    }
    reject_text(*reply, "event command " + std::string(command) + " is not supported");
  }

 private:
  // The first id is 1; the atomic increment keeps two concurrent calls from drawing the same one.
  std::atomic<std::uint32_t> next_id_ = 1;
};

}  // namespace

bool is_event_name(std::string_view name) {
  // all_of holds for an empty range, so emptiness needs its own test.
  return !name.empty() && std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
           c == ':' || c == '_';
  });
}

std::unique_ptr<PageService> make_event_service() { return std::make_unique<EventService>(); }

}  // namespace ve::platform
