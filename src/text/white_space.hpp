// Trimming by the Unicode White_Space property (blanks, tabs, line breaks, no-break
// and the other Unicode spaces), as texts from pharmacy systems are compared.
#pragma once
#include <string_view>

namespace ve::text {

bool is_white_space(char32_t code_point);

// The text without white space at either end; bytes that are not UTF-8 are kept.
std::string_view trim_white_space(std::string_view text);

}  // namespace ve::text
