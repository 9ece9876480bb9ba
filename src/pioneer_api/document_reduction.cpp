/*
 * Peels the wrappers off a delivery document in a fixed order: JSON string, then data URL, then
 * one pair of quotation marks. Each step works on the result of the one before and leaves text it
 * does not recognise as it was.
 */
#include "src/pioneer_api/document_reduction.hpp"

#include <optional>

#include <nlohmann/json.hpp>

namespace ve::pioneer_api {
namespace {

// Only `text` is lowered, so `prefix` must already be lower case: "DATA:" matches "data:", but a
// prefix "Data:" could never match.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && starts_with_ignoring_case(text.substr(text.size() - suffix.size()), suffix);
}

// A whole text that is one JSON string, unescaped; nothing for any other text.
std::optional<std::string> json_string(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Only a string is worth parsing: anything else is not unwrapped anyway.
  if (first == std::string_view::npos || text[first] != '"') return std::nullopt;
  // With exceptions off, broken JSON such as a text missing its closing quote gives a discarded
  // value, which is not a string and so yields nothing.
  auto value = nlohmann::json::parse(text, nullptr, false);
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

// The data of "data:{media type};base64,{data}".
std::optional<std::string_view> base64_data_url_payload(std::string_view text) {
  if (!starts_with_ignoring_case(text, "data:")) return std::nullopt;
  const auto comma = text.find(',');
  if (comma == std::string_view::npos || !ends_with_ignoring_case(text.substr(0, comma), ";base64"))
    return std::nullopt;
  return text.substr(comma + 1);
}

}  // namespace

std::string_view strip_surrounding_quotes(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

std::string reduce_pod_document(std::string_view document) {
  const auto unwrapped = json_string(document);
  // `text` may point into `unwrapped`, which therefore has to live until the return copies the
  // result.
  std::string_view text = unwrapped ? std::string_view(*unwrapped) : document;
  if (const auto payload = base64_data_url_payload(text)) text = *payload;
  return std::string(strip_surrounding_quotes(text));
}

}  // namespace ve::pioneer_api
