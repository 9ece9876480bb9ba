// Records read by a table of their fields: each field has its key, the reader of its
// member's kind and what its absence gives. A record is read from a JSON object key
// by key (unknown keys skipped, a known key twice refused before its value) or from
// an array of its values in declaration order. One schema per record type, no
// reading code of its own.
//
// A member type is readable when `read_into(Reader&, T&)` exists for it: here for
// texts, flags, whole numbers, floating point and std::optional of any of them;
// a nested record supplies its own overload (found by argument-dependent lookup)
// that calls read_record_into with its schema.
//
// A reader that wants more of an object than its record can pass `other`, called
// as `other(reader, key)` after the colon of each key the schema does not know; it
// must read or skip the value. By default those values are skipped.
#pragma once
#include <array>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "src/json/strict_reader.hpp"

namespace ve::json {

enum class Presence {
  defaulted,  // missing key, or missing at the end of the array form: the member's initial value
  optional,   // missing key: the member's initial value; the array form must hold it
  required,   // missing key: "missing field"; the array form must hold it
};

enum class Forms { object, object_or_array };

template <class R>
struct Field {
  std::string_view key;
  Read<> (*read)(Reader&, R&);
  Presence presence = Presence::defaulted;
};

// Assigned in place: a record read over again keeps its texts' storage.
inline Read<> read_into(Reader& reader, std::string& value) {
  auto text = reader.read_text_view();
  if (!text) return std::unexpected(std::move(text.error()));
  value.assign(*text);
  return {};
}

inline Read<> read_into(Reader& reader, bool& value) {
  auto flag = reader.read_flag();
  if (!flag) return std::unexpected(std::move(flag.error()));
  value = *flag;
  return {};
}

template <std::integral T>
Read<> read_into(Reader& reader, T& value) {
  auto whole = reader.template read_whole<T>();
  if (!whole) return std::unexpected(std::move(whole.error()));
  value = *whole;
  return {};
}

template <std::floating_point T>
Read<> read_into(Reader& reader, T& value) {
  auto number = reader.read_number(sizeof(T) == 4 ? "f32" : "f64");
  if (!number) return std::unexpected(std::move(number.error()));
  value = static_cast<T>(*number);
  return {};
}

// null gives no value; anything else is read as T.
template <class T>
Read<> read_into(Reader& reader, std::optional<T>& value) {
  auto null = reader.take_null();
  if (!null) return std::unexpected(std::move(null.error()));
  if (*null) {
    value.reset();
    return {};
  }
  T inner{};
  if (auto read = read_into(reader, inner); !read) return read;
  value = std::move(inner);
  return {};
}

template <class R, auto Member>
Read<> read_member(Reader& reader, R& record) {
  return read_into(reader, record.*Member);
}

// field<Record, &Record::member>("key"); the member may belong to a base of Record.
template <class R, auto Member>
constexpr Field<R> field(std::string_view key, Presence presence = Presence::defaulted) {
  return {key, &read_member<R, Member>, presence};
}

template <class R, std::size_t N>
class Schema {
 public:
  static_assert(N <= 64, "one bit per field marks it as read");
  static constexpr std::size_t kKeyLimit = 64;  // keys are shorter, for the index by length

  constexpr Schema(std::string_view name, std::array<Field<R>, N> fields, Forms forms = Forms::object_or_array)
      : name_(name), fields_(fields), forms_(forms) {
    std::uint8_t next = 0;
    for (std::size_t length = 0; length < kKeyLimit; ++length) {
      first_of_length_[length] = next;
      for (std::size_t i = 0; i < N; ++i) {
        if (fields_[i].key.size() == length) by_length_[next++] = static_cast<std::uint8_t>(i);
      }
    }
    first_of_length_[kKeyLimit] = next;
    if (next != N) throw "a key is too long for the index by length";  // stops the constant evaluation
    for (const auto& f : fields_) {
      for (const char c : f.key) {
        // Reader::take_key compares keys as written.
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) throw "a key needs an escape";
      }
    }
  }

  constexpr std::string_view name() const noexcept { return name_; }
  constexpr Forms forms() const noexcept { return forms_; }
  constexpr const std::array<Field<R>, N>& fields() const noexcept { return fields_; }
  constexpr std::size_t index_of(const Field<R>& f) const noexcept {
    return static_cast<std::size_t>(&f - fields_.data());
  }

  // The field of this key, compared byte for byte with the keys of its length only.
  constexpr const Field<R>* match(std::string_view key) const noexcept {
    if (key.size() >= kKeyLimit) return nullptr;
    for (auto i = first_of_length_[key.size()]; i < first_of_length_[key.size() + 1]; ++i) {
      const auto& f = fields_[by_length_[i]];
      if (f.key == key) return &f;
    }
    return nullptr;
  }

 private:
  std::string_view name_;
  std::array<Field<R>, N> fields_;
  Forms forms_;
  std::array<std::uint8_t, N> by_length_{};
  std::array<std::uint8_t, kKeyLimit + 1> first_of_length_{};
};

inline std::string invalid_length_message(std::size_t present, std::string_view name, std::size_t count) {
  return "invalid length " + std::to_string(present) + ", expected struct " + std::string(name) + " with " +
         std::to_string(count) + (count == 1 ? " element" : " elements");
}

struct SkipOther {
  Read<> operator()(Reader& reader, std::string_view) const { return reader.skip_value(); }
};

// The members of an object whose '{' was taken, into `record`; stops before the '}'.
template <class R, std::size_t N, class Other = SkipOther>
Read<> read_members(Reader& reader, const Schema<R, N>& schema, R& record, Other&& other = {}) {
  std::uint64_t seen = 0;
  // Texts written by a program give their keys in one order, mostly the declared
  // one: the field after the last one found is tried before the others.
  const Field<R>* const end = schema.fields().data() + N;
  const Field<R>* next = schema.fields().data();
  for (bool first = true;; first = false) {
    const auto more = reader.next_member(first);
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    const Field<R>* f = next != end && reader.take_key(next->key) ? next : nullptr;
    std::string_view key;
    if (!f) {
      const auto read = reader.read_key();
      if (!read) return std::unexpected(read.error());
      key = *read;
      f = schema.match(key);
    }
    if (f) {
      next = f + 1;
      const auto bit = std::uint64_t{1} << schema.index_of(*f);
      // Refused before the colon: a repeated key fails even when its value would match.
      if (seen & bit) return std::unexpected(reader.record_error('}', "duplicate field `" + std::string(f->key) + "`"));
      seen |= bit;
    }
    if (auto colon = reader.read_colon(); !colon) return colon;
    if (auto value = f ? f->read(reader, record) : other(reader, key); !value) return value;
  }
  for (const auto& f : schema.fields()) {
    if (f.presence == Presence::required && !(seen & (std::uint64_t{1} << schema.index_of(f)))) {
      return std::unexpected(reader.record_error('}', "missing field `" + std::string(f.key) + "`"));
    }
  }
  return {};
}

// The members of an object whose '{' was taken, as a record; stops before the '}'.
template <class R, std::size_t N>
Read<R> read_object_body(Reader& reader, const Schema<R, N>& schema) {
  R record{};
  if (auto body = read_members(reader, schema, record); !body) return std::unexpected(std::move(body.error()));
  return record;
}

// The elements of an array whose '[' was taken, in declaration order; stops before
// the ']'. An element past the last field is left for the end check.
template <class R, std::size_t N>
Read<> read_elements(Reader& reader, const Schema<R, N>& schema, R& record) {
  std::size_t present = 0;
  for (const auto& f : schema.fields()) {
    const auto more = reader.next_element(present == 0);
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    if (auto value = f.read(reader, record); !value) return value;
    ++present;
  }
  for (std::size_t i = present; i < N; ++i) {
    if (schema.fields()[i].presence != Presence::defaulted) {
      return std::unexpected(reader.record_error(']', invalid_length_message(present, schema.name(), N)));
    }
  }
  return {};
}

// One record as a value: an object, or (when the schema allows) an array; its
// closing bracket is checked also after a failure inside, but the first error wins.
// Read over `record`: members the text does not give keep their values, so that a
// record read line after line keeps its texts' storage.
template <class R, std::size_t N, class Other = SkipOther>
Read<> read_record_over(Reader& reader, const Schema<R, N>& schema, R& record, Other&& other = {}) {
  const auto c = reader.peek_token();
  const bool object = c == '{';
  if (!object && !(c == '[' && schema.forms() == Forms::object_or_array)) {
    return std::unexpected(reader.invalid_type("struct " + std::string(schema.name())));
  }
  reader.bump();
  const auto body = object ? read_members(reader, schema, record, other) : read_elements(reader, schema, record);
  const auto close = object ? reader.close_object() : reader.close_array();
  return body ? close : body;
}

template <class R, std::size_t N, class Other = SkipOther>
Read<R> read_record(Reader& reader, const Schema<R, N>& schema, Other&& other = {}) {
  R record{};
  if (auto read = read_record_over(reader, schema, record, other); !read)
    return std::unexpected(std::move(read.error()));
  return record;
}

// The body of a nested record's read_into overload: `value` is replaced only when
// the whole record reads.
template <class R, std::size_t N>
Read<> read_record_into(Reader& reader, const Schema<R, N>& schema, R& value) {
  auto record = read_record(reader, schema);
  if (!record) return std::unexpected(std::move(record.error()));
  value = std::move(*record);
  return {};
}

// A whole text that holds one record and nothing but white space after it, read
// over `record` as read_record_over does.
template <class R, std::size_t N, class Other = SkipOther>
Read<> parse_record_over(std::string_view text, const Schema<R, N>& schema, R& record, Other&& other = {}) {
  Reader reader(text);
  if (auto read = read_record_over(reader, schema, record, other); !read) return read;
  return reader.finish();
}

template <class R, std::size_t N, class Other = SkipOther>
Read<R> parse_record(std::string_view text, const Schema<R, N>& schema, Other&& other = {}) {
  R record{};
  if (auto read = parse_record_over(text, schema, record, other); !read)
    return std::unexpected(std::move(read.error()));
  return record;
}

}  // namespace ve::json
