// A command's view of its call's arguments: page arguments by key from the page's
// JSON object (read as every page call's are), injected ones from the shell.
// Commands read them in their declared order and stop at the first failure, which
// is the call's rejection text, e.g.
// "invalid args `copies` for command `print_pdf`: invalid type: string \"1\", expected u32".
#pragma once
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "src/platform/page_services/page_call.hpp"
#include "src/platform/shell.hpp"

namespace ve::commands {

class ArgReader : public platform::PageArgs {
 public:
  ArgReader(std::string_view command, const nlohmann::json& args, platform::AppHandle app);

  // Injected by the shell; a page member of the same name is never looked at.
  const platform::AppHandle& app() const { return app_; }
  // The app's state of type T, which names itself as an argument (T::kArgName) for
  // the refusal when the app keeps none.
  template <class T>
  Read<std::reference_wrapper<T>> state() const {
    if (T* found = app_->find_state<T>()) return std::ref(*found);
    return std::unexpected(state_not_managed(T::kArgName));
  }

 private:
  std::string state_not_managed(std::string_view key) const;

  platform::AppHandle app_;
};

}  // namespace ve::commands
