/*
 * Prepares a request body for the log by replacing the "Value" of the ProofOfDeliveryDocument
 * entries in its top-level "ParameterCollection" array. The nesting is measured on the raw text
 * first, then the JSON is parsed, changed in place and written back, and the result is cut to a
 * length.
 */
#include "src/pioneer_api/redaction.hpp"

#include <nlohmann/json.hpp>

#include "src/pioneer_api/log_text.hpp"

namespace ve::pioneer_api {
namespace {

constexpr std::size_t kPayloadLimit = 5000;
constexpr int kMaxDepth = 128;

// Deeper documents are not read at all: writing one back would recurse that deep.
bool nests_deeper_than(std::string_view text, int limit) {
  int depth = 0;
  bool in_text = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_text) {
      // The character after a backslash is skipped, so an escaped quotation mark does not end the
      // string and brackets inside strings are not counted.
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_text = false;
    } else if (c == '"') {
      in_text = true;
    } else if (c == '[' || c == '{') {
      // A depth of exactly 128 passes; the 129th open bracket stops the scan.
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      // Surplus closing brackets can take the depth below zero; such text is not JSON and does not
      // parse later.
      --depth;
    }
  }
  return false;
}

bool names_the_document(const nlohmann::json& entry) {
  constexpr std::string_view name = "ProofOfDeliveryDocument";
  if (!entry.is_object()) return false;
  const auto it = entry.find("Name");
  if (it == entry.end() || !it->is_string()) return false;
  const auto& text = it->get_ref<const std::string&>();
  // Equal sizes keep the index below within both texts. ASCII case is folded on both sides, so
  // "proofofdeliverydocument" matches too.
  if (text.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
    const char n = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] + 32) : name[i];
    if (c != n) return false;
  }
  return true;
}

// `entry` must be an object, which names_the_document has checked. A string "QUJD" becomes
// "[REDACTED:4 chars]", counted in bytes; a missing "Value" is added and one of another type
// replaced, both without a size.
void redact(nlohmann::json& entry) {
  const auto it = entry.find("Value");
  if (it != entry.end() && it->is_string())
    *it = "[REDACTED:" + std::to_string(it->get_ref<const std::string&>().size()) + " chars]";
  else
    entry["Value"] = "[REDACTED]";
}

}  // namespace

std::string redact_pioneer_document(std::string_view body) {
  if (nests_deeper_than(body, kMaxDepth)) return std::string(body);
  // nlohmann::json keeps object members in a std::map: written back in key order.
  auto value = nlohmann::json::parse(body, nullptr, false);
  if (value.is_discarded()) return std::string(body);
  if (value.is_object()) {
    const auto collection = value.find("ParameterCollection");
    if (collection != value.end() && collection->is_array())
      for (auto& entry : *collection)
        if (names_the_document(entry)) redact(entry);
  }
  // The texts were read as UTF-8, so writing them back cannot fail.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string redact_pioneer_payload(std::string_view payload) {
  // Redaction has to come before the cut, because a shortened document no longer parses and its
  // entries could not be found.
  return truncate_for_log(redact_pioneer_document(payload), kPayloadLimit);
}

}  // namespace ve::pioneer_api
