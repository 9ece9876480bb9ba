// libFuzzer target for the strict JSON reader, checked against nlohmann-json: both
// accept the same texts, and what they read is the same value. Where the two differ
// by rule the check steps aside: nlohmann skips a byte-order mark and ends the text
// at a NUL byte, and the reader calls -0 floating point where nlohmann calls it the
// integer 0.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "src/json/strict_reader.hpp"
#include "tests/fuzz/fuzz_check.hpp"

namespace {

using ve::json::Reader;

// Deeper documents are not compared, so that this walk does not run out of stack.
constexpr int kMaxDepth = 64;

struct TooDeep {};

std::optional<nlohmann::json> read_value(Reader& reader, int depth);

std::optional<nlohmann::json> read_object(Reader& reader, int depth) {
  reader.bump();
  auto object = nlohmann::json::object();
  for (bool first = true;; first = false) {
    const auto more = reader.next_member(first);
    if (!more) return std::nullopt;
    if (!*more) break;
    const auto key = reader.read_key();
    if (!key) return std::nullopt;
    std::string name(*key);
    if (!reader.read_colon()) return std::nullopt;
    auto value = read_value(reader, depth + 1);
    if (!value) return std::nullopt;
    object[name] = std::move(*value);  // a repeated key: the last one, as nlohmann keeps it
  }
  if (!reader.close_object()) return std::nullopt;
  return object;
}

std::optional<nlohmann::json> read_array(Reader& reader, int depth) {
  reader.bump();
  auto array = nlohmann::json::array();
  for (bool first = true;; first = false) {
    const auto more = reader.next_element(first);
    if (!more) return std::nullopt;
    if (!*more) break;
    auto value = read_value(reader, depth + 1);
    if (!value) return std::nullopt;
    array.push_back(std::move(*value));
  }
  if (!reader.close_array()) return std::nullopt;
  return array;
}

std::optional<nlohmann::json> read_number(Reader& reader) {
  const auto number = reader.read_any_number("a number");
  if (!number) return std::nullopt;
  if (number->kind == Reader::Number::Kind::floating) return nlohmann::json(number->floating);
  const auto& whole = number->whole;
  if (!whole.negative) return nlohmann::json(whole.magnitude);
  return nlohmann::json(static_cast<std::int64_t>(0 - whole.magnitude));
}

std::optional<nlohmann::json> read_value(Reader& reader, int depth) {
  const auto next = reader.peek_token();
  if (!next) return std::nullopt;
  if (depth >= kMaxDepth && (*next == '{' || *next == '[')) throw TooDeep{};
  switch (*next) {
    case '{':
      return read_object(reader, depth);
    case '[':
      return read_array(reader, depth);
    case '"': {
      auto text = reader.read_text();
      if (!text) return std::nullopt;
      return nlohmann::json(std::move(*text));
    }
    case 't':
    case 'f': {
      const auto flag = reader.read_flag();
      if (!flag) return std::nullopt;
      return nlohmann::json(*flag);
    }
    case 'n': {
      const auto null = reader.take_null();
      if (!null || !*null) return std::nullopt;
      return nlohmann::json();
    }
    default:
      return read_number(reader);
  }
}

// Numbers compare by value: -0 is 0.0 here and 0 there.
bool same(const nlohmann::json& ours, const nlohmann::json& theirs) {
  if (ours.is_number() && theirs.is_number()) {
    if (ours.is_number_float() || theirs.is_number_float()) return ours.get<double>() == theirs.get<double>();
    return ours == theirs;
  }
  if (ours.type() != theirs.type()) return false;
  if (ours.is_object()) {
    if (ours.size() != theirs.size()) return false;
    for (auto it = ours.begin(); it != ours.end(); ++it) {
      const auto other = theirs.find(it.key());
      if (other == theirs.end() || !same(*it, *other)) return false;
    }
    return true;
  }
  if (ours.is_array()) {
    if (ours.size() != theirs.size()) return false;
    for (std::size_t i = 0; i < ours.size(); ++i) {
      if (!same(ours[i], theirs[i])) return false;
    }
    return true;
  }
  return ours == theirs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.starts_with("\xEF\xBB\xBF")) return 0;

  // Skipping checks the syntax alone and lets lone surrogate escapes pass.
  Reader skipper(text);
  const bool skipped = skipper.skip_value() && skipper.finish();

  Reader reader(text);
  std::optional<nlohmann::json> ours;
  try {
    ours = read_value(reader, 0);
  } catch (const TooDeep&) {
    return 0;
  }
  if (ours && !reader.finish()) ours.reset();
  VE_FUZZ_CHECK(!ours || skipped);
  // A NUL byte stands in no JSON text, inside strings or out.
  if (text.find('\0') != std::string_view::npos) {
    VE_FUZZ_CHECK(!ours);
    return 0;
  }

  const auto theirs = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  VE_FUZZ_CHECK(theirs.is_discarded() != ours.has_value());
  VE_FUZZ_CHECK(!ours || same(*ours, theirs));
  return 0;
}
