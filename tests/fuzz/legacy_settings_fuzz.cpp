// libFuzzer target for the legacy settings readers: every text is read as each of
// the five legacy files. No input may crash, hang or overflow the stack, and
// desktop settings that read must read back the same from what is written.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "src/legacy_settings/old_settings.hpp"
#include "src/legacy_settings/tray_records.hpp"
#include "src/text/utf8.hpp"
#include "tests/fuzz/fuzz_check.hpp"

namespace {

using namespace ve::legacy_settings;

// Writing needs UTF-8, which the file reads guarantee before any parse.
template <class T>
void write(const ve::json::Read<T>& record, bool utf8) {
  if (!record || !utf8) return;
  nlohmann::ordered_json j;
  to_json(j, *record);
  (void)j.dump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool utf8 = ve::text::is_utf8(text);

  const auto settings = parse_old_settings(text);
  if (settings && utf8) {
    nlohmann::ordered_json j;
    to_json(j, *settings);
    const auto again = parse_old_settings(j.dump());
    VE_FUZZ_CHECK(again && *again == *settings);
  }
  write(parse_tray_settings(text), utf8);
  write(parse_tray_defaults(text), utf8);
  write(parse_tray_location(text), utf8);
  write(parse_tray_printer(text), utf8);
  return 0;
}
