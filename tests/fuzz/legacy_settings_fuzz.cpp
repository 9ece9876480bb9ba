// libFuzzer target for the legacy settings readers: every text is read as each of
// the five legacy files. No input may crash, hang or overflow the stack, and a
// record that reads must read back the same from what is written (the tray
// settings once the three keys it writes under other names get the file's names).
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

#include "src/legacy_settings/old_settings.hpp"
#include "src/legacy_settings/tray_records.hpp"
#include "src/text/utf8.hpp"
#include "tests/fuzz/fuzz_check.hpp"

namespace {

using namespace ve::legacy_settings;

// The tray settings' own names for what it writes as softwareType and so on.
void rename_as_the_file_does(nlohmann::ordered_json& j) {
  for (const auto& [written, read] :
       {std::pair{"softwareType", "softwareTpye"}, std::pair{"primeImportFilePath", "PrimeImportFilePath"},
        std::pair{"primeExportFilePath", "PrimeExportFilePath"}}) {
    if (!j.contains(written)) continue;
    j[read] = j[written];
    j.erase(written);
  }
}

// Writing needs UTF-8, which the file reads guarantee before any parse.
template <class T, class Parse>
void check_round_trip(const ve::json::Read<T>& record, bool utf8, Parse parse,
                      void (*rename)(nlohmann::ordered_json&) = nullptr) {
  if (!record || !utf8) return;
  nlohmann::ordered_json j;
  to_json(j, *record);
  if (rename) rename(j);
  const auto again = parse(j.dump());
  VE_FUZZ_CHECK(again && *again == *record);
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
  check_round_trip(parse_tray_settings(text), utf8, parse_tray_settings, rename_as_the_file_does);
  check_round_trip(parse_tray_defaults(text), utf8, parse_tray_defaults);
  check_round_trip(parse_tray_location(text), utf8, parse_tray_location);
  check_round_trip(parse_tray_printer(text), utf8, parse_tray_printer);
  return 0;
}
