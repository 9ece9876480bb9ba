#include "src/platform/text_encoding.hpp"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "src/text/utf8.hpp"

namespace ve::platform {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::string lower_trimmed(std::string_view label) {
  while (!label.empty() && (label.front() == ' ' || label.front() == '"')) label.remove_prefix(1);
  while (!label.empty() && (label.back() == ' ' || label.back() == '"')) label.remove_suffix(1);
  std::string out(label);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// Web content labelled Latin-1 or ASCII is in practice Windows-1252.
std::string iconv_name(const std::string& label) {
  if (label == "iso-8859-1" || label == "latin1" || label == "us-ascii" || label == "ascii") return "WINDOWS-1252";
  return label;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (const auto fault = text::first_utf8_fault(bytes)) {
    out.append(bytes.substr(0, fault->valid_up_to));
    out += kReplacement;
    // A sequence cut short by the end of the text is one ill-formed part.
    bytes.remove_prefix(fault->valid_up_to + fault->length.value_or(bytes.size() - fault->valid_up_to));
  }
  out.append(bytes);
  return out;
}

std::string decode_text(std::string_view bytes, std::string_view charset) {
  const std::string label = lower_trimmed(charset);
  if (label.empty() || label == "utf-8" || label == "utf8") return utf8_lossy(bytes);
  iconv_t cd = iconv_open("UTF-8", iconv_name(label).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return utf8_lossy(bytes);

  std::string out;
  char buffer[4096];
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  while (in_left > 0) {
    char* to = buffer;
    std::size_t to_left = sizeof buffer;
    const std::size_t done = iconv(cd, &in, &in_left, &to, &to_left);
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    if (done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    out += kReplacement;
    // Cut short at the end: one replacement for what is left.
    if (errno == EINVAL) break;
    // Not convertible: go on after its first byte.
    ++in;
    --in_left;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  // iconv hands on some ill-formed UTF-8 as it came: from labels that are other
  // names of UTF-8 itself, and UCS-4 values past U+10FFFF.
  return utf8_lossy(out);
}

bool is_letter_or_digit(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  static const locale_t utf8_ctype = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return utf8_ctype != static_cast<locale_t>(0) && iswalnum_l(static_cast<wint_t>(c), utf8_ctype);
}

}  // namespace ve::platform
