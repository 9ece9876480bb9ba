// libFuzzer target for what reads PioneerRx's answers and the bodies sent to it on
// their way to the log: the redacted copy of a request body, the reduced delivery
// document, and the log forms of an error answer (controls escaped, text cut,
// user information masked). The whole input goes to each reader; the first byte
// also sets the cut's limit.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "src/pioneer_api/document_reduction.hpp"
#include "src/pioneer_api/log_text.hpp"
#include "src/pioneer_api/redaction.hpp"
#include "tests/fuzz/fuzz_check.hpp"

namespace {

using namespace ve::pioneer_api;

bool names_the_document(const nlohmann::json& entry) {
  if (!entry.is_object() || !entry.contains("Name") || !entry["Name"].is_string()) return false;
  std::string name = entry["Name"].get<std::string>();
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return name == "proofofdeliverydocument";
}

// A body that reads as JSON comes back as JSON with no document value left; any
// other body comes back as it was.
void check_redaction(std::string_view body) {
  const std::string redacted = redact_pioneer_document(body);
  const auto read = nlohmann::json::parse(redacted, nullptr, false);
  if (nlohmann::json::parse(body, nullptr, false).is_discarded()) {
    VE_FUZZ_CHECK(redacted == body);
    return;
  }
  VE_FUZZ_CHECK(!read.is_discarded() || redacted == body);
  if (read.is_discarded() || !read.is_object() || !read.contains("ParameterCollection")) return;
  const auto& collection = read["ParameterCollection"];
  if (!collection.is_array()) return;
  for (const auto& entry : collection) {
    if (!names_the_document(entry)) continue;
    VE_FUZZ_CHECK(entry["Value"].is_string() && entry["Value"].get<std::string>().starts_with("[REDACTED"));
  }
}

// C0, DEL, and C1 as UTF-8 writes it (C2 80 to C2 9F).
bool has_control(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F)
      return true;
  }
  return false;
}

// The kept start is whole characters of the text, and the count says what went.
void check_cut(std::string_view text, std::size_t limit) {
  const std::string cut = truncate_for_log(text, limit);
  if (text.size() <= limit) {
    VE_FUZZ_CHECK(cut == text);
    return;
  }
  const auto marker = cut.rfind("... [truncated ");
  VE_FUZZ_CHECK(marker != std::string::npos && marker <= limit);
  VE_FUZZ_CHECK(text.starts_with(std::string_view(cut).substr(0, marker)));
  VE_FUZZ_CHECK(cut.substr(marker) == "... [truncated " + std::to_string(text.size() - marker) + " chars]");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_redaction(text);
  VE_FUZZ_CHECK(redact_pioneer_payload(text).size() <= 5000 + 40);

  // Unwrapping a JSON string, a data URL or quotes only ever takes away.
  VE_FUZZ_CHECK(reduce_pod_document(text).size() <= size);

  const std::string escaped = escape_controls(text);
  VE_FUZZ_CHECK(!has_control(escaped));
  VE_FUZZ_CHECK(has_control(text) || escaped == text);

  check_cut(text, size == 0 ? 0 : data[0]);

  const std::string masked = mask_userinfo(text);
  VE_FUZZ_CHECK(mask_userinfo(masked) == masked);
  return 0;
}
