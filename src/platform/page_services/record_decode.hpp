// Records that the page may send either as an object of their fields or as an array
// of their values in declaration order. One table of fields per record type; the
// failures read "missing field `port`", "invalid length 2, expected struct SFTPConfig
// with 4 elements" or the failing field's own reason.
#pragma once
#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "src/platform/page_services/json_decode.hpp"

namespace ve::platform {

template <class R>
struct RecordField {
  std::string_view key;
  Decoded<void> (*read)(const nlohmann::json& value, R& record);
};

// For the read function of a field: stores a decoded value in its member.
template <class T>
Decoded<void> assign(T& member, Decoded<T> decoded) {
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  member = std::move(*decoded);
  return {};
}

// `name` is what the record is called in the texts: "struct SFTPConfig". Every field
// is required. Unknown keys are ignored; a wrongly typed field is reported before a
// missing one.
template <class R, std::size_t N>
Decoded<R> decode_record(const nlohmann::json& value, std::string_view name,
                         const std::array<RecordField<R>, N>& fields) {
  R record{};
  if (value.is_object()) {
    for (const auto& field : fields)
      if (auto it = value.find(field.key); it != value.end())
        if (auto read = field.read(*it, record); !read) return std::unexpected(std::move(read.error()));
    for (const auto& field : fields)
      if (!value.contains(field.key)) return std::unexpected("missing field `" + std::string(field.key) + "`");
    return record;
  }
  if (value.is_array()) {
    const std::size_t given = value.size();
    for (std::size_t i = 0; i < given && i < N; ++i)
      if (auto read = fields[i].read(value[i], record); !read) return std::unexpected(std::move(read.error()));
    if (given < N)
      return std::unexpected("invalid length " + std::to_string(given) + ", expected " + std::string(name) + " with " +
                             std::to_string(N) + (N == 1 ? " element" : " elements"));
    if (given > N)
      return std::unexpected("invalid length " + std::to_string(given) + ", expected fewer elements in array");
    return record;
  }
  return std::unexpected(invalid_type(value, name));
}

}  // namespace ve::platform
