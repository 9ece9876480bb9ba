// Bytes from outside (a server's answer, a database value) turned into UTF-8 text.
#pragma once
#include <string>
#include <string_view>

namespace ve::platform {

// Every byte that does not begin a well-formed sequence, and every sequence cut
// short, becomes one U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Decodes by the named character set (an HTTP charset label, any case); UTF-8 when
// the label is empty or names a set this system cannot convert. Undecodable bytes
// become U+FFFD.
std::string decode_text(std::string_view bytes, std::string_view charset);

// A letter or digit of any script, by the C library's Unicode tables (C.UTF-8),
// without touching the process's own locale.
bool is_letter_or_digit(char32_t c);

}  // namespace ve::platform
