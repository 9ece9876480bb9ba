// UTF-8 as a strict decoder sees it: no overlong forms, no encoded surrogates,
// nothing above U+10FFFF, no sequence cut short. Shared by the readers that take
// text from files and the writers that escape it for log lines.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ve::text {

// An ill-formed sequence decodes to U+FFFD and takes its first byte only.
struct DecodedCodePoint {
  char32_t code_point = 0;
  std::size_t length = 1;  // bytes taken
  bool well_formed = true;
};

// The code point at the front of `bytes`, which must not be empty.
DecodedCodePoint decode_utf8(std::string_view bytes) noexcept;

bool is_utf8(std::string_view bytes) noexcept;

// Where strict decoding first fails: the bytes before it are well formed; `length`
// is the ill-formed sequence's maximal prefix (1 to 3 bytes), none when the text
// ends inside a sequence that was well formed so far.
struct Utf8Fault {
  std::size_t valid_up_to = 0;
  std::optional<std::size_t> length;
};
std::optional<Utf8Fault> first_utf8_fault(std::string_view bytes) noexcept;

void append_utf8(std::string& out, char32_t code_point);

}  // namespace ve::text
