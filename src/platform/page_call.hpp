// Reading the arguments of a page service's call and answering it, with the
// texts every service gives for a missing or ill-typed argument.
#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/platform/shell.hpp"

namespace ve::platform {

class PageArgs {
 public:
  PageArgs(std::string_view command, const nlohmann::json& args) : command_(command), args_(args) {}

  // Any JSON value, null included; fails only when the key is missing.
  std::expected<const nlohmann::json*, std::string> value(std::string_view key) const;
  std::expected<std::string, std::string> text(std::string_view key) const;
  std::expected<std::uint32_t, std::string> u32(std::string_view key) const;
  // An array of integers 0..255.
  std::expected<std::vector<std::uint8_t>, std::string> bytes(std::string_view key) const;
  // Null when missing or null; otherwise it must be an object.
  std::expected<const nlohmann::json*, std::string> optional_object(std::string_view key) const;

 private:
  std::string invalid(std::string_view key, std::string_view reason) const;

  std::string_view command_;
  const nlohmann::json& args_;
};

// Answers with a JSON value, members in their order; text that is not UTF-8 is
// replaced, never thrown over.
void resolve_json(Reply& reply, const nlohmann::ordered_json& value);
// Rejects with a JSON string.
void reject_text(Reply& reply, std::string_view text);

}  // namespace ve::platform
