#include "src/platform/net/idna.hpp"

#include <idn2.h>

#include <cstdint>

namespace ve::platform {

std::optional<std::string> domain_to_ascii(std::string_view utf8_domain) {
  if (utf8_domain.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string input(utf8_domain);
  std::uint8_t* output = nullptr;
  // The UTF-8 entry point: the others read the process locale's character set.
  const int rc = idn2_lookup_u8(reinterpret_cast<const std::uint8_t*>(input.c_str()), &output,
                                IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
  if (rc != IDN2_OK) return std::nullopt;
  std::string ascii(reinterpret_cast<const char*>(output));
  idn2_free(output);
  return ascii;
}

}  // namespace ve::platform
