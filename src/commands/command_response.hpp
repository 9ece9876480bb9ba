// The envelope of the commands that report their own faults to the page: the call
// resolves with {"status":"success","data":…} or {"status":"error","error":{…}},
// and the page reads "status".
#pragma once
#include <expected>
#include <string>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "src/platform/page_services/page_call.hpp"

namespace ve::commands {

// T is the data (void when a success carries none, written as "data":null), E the
// error family; both are written through their to_json for nlohmann::ordered_json.
template <class T, class E>
class CommandResponse {
 public:
  explicit CommandResponse(std::expected<T, E> outcome) : outcome_(std::move(outcome)) {}

  template <class... Data>
  static CommandResponse success(Data&&... data) {
    return CommandResponse(std::expected<T, E>(std::in_place, std::forward<Data>(data)...));
  }
  static CommandResponse error(E error) { return CommandResponse(std::unexpected(std::move(error))); }

  nlohmann::ordered_json to_json() const {
    nlohmann::ordered_json envelope = nlohmann::ordered_json::object();
    if (outcome_) {
      envelope["status"] = "success";
      if constexpr (std::is_void_v<T>) {
        envelope["data"] = nullptr;
      } else {
        envelope["data"] = *outcome_;
      }
    } else {
      envelope["status"] = "error";
      envelope["error"] = outcome_.error();
    }
    return envelope;
  }

  std::string text() const { return platform::json_text(to_json()); }

 private:
  std::expected<T, E> outcome_;
};

template <class T, class E>
void to_json(nlohmann::ordered_json& j, const CommandResponse<T, E>& response) {
  j = response.to_json();
}

}  // namespace ve::commands
