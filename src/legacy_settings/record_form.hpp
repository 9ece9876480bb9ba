// A legacy record described once: each member's key, how it is read and whether it
// must be present, and the key it is written back under (the same key unless the
// predecessor misspelled it). Reading goes through the strict record schema;
// writing gives a compact object with every member in declaration order, null for
// a member without a value.
#pragma once
#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "src/json/record_schema.hpp"

namespace ve::legacy_settings {

using nlohmann::ordered_json;

template <class R>
struct Output {
  std::string_view key;
  ordered_json (*write)(const R&);
};

template <class R>
struct Member {
  json::Field<R> read;
  Output<R> output;
};

inline ordered_json output_value(const std::string& value) { return value; }
inline ordered_json output_value(bool value) { return value; }
template <class T>
requires std::is_integral_v<T> ordered_json output_value(const T& value) { return value; }
// A nested record writes itself through its own to_json.
template <class T>
ordered_json output_value(const T& record) {
  ordered_json out;
  to_json(out, record);
  return out;
}
template <class T>
ordered_json output_value(const std::optional<T>& value) {
  return value ? output_value(*value) : ordered_json(nullptr);
}

template <class R, auto M>
ordered_json write_member(const R& record) {
  return output_value(record.*M);
}

// member<Record, &Record::field>("key"); `written` renames the key on output.
template <class R, auto M>
constexpr Member<R> member(std::string_view key, json::Presence presence, std::string_view written = {}) {
  return {json::field<R, M>(key, presence), {written.empty() ? key : written, &write_member<R, M>}};
}

// A member read by its own reader instead of its type's.
template <class R, auto M>
constexpr Member<R> member_read_by(json::Read<> (*read)(json::Reader&, R&), std::string_view key,
                                   json::Presence presence, std::string_view written = {}) {
  return {{key, read, presence}, {written.empty() ? key : written, &write_member<R, M>}};
}

template <class R, std::size_t N>
struct RecordForm {
  json::Schema<R, N> schema;
  std::array<Output<R>, N> outputs;
};

template <class R, std::size_t N>
constexpr RecordForm<R, N> record_form(std::string_view name, std::array<Member<R>, N> members) {
  std::array<json::Field<R>, N> fields{};
  std::array<Output<R>, N> outputs{};
  for (std::size_t i = 0; i < N; ++i) {
    fields[i] = members[i].read;
    outputs[i] = members[i].output;
  }
  return {json::Schema<R, N>(name, fields), outputs};
}

template <class R, std::size_t N>
ordered_json write_record(const RecordForm<R, N>& form, const R& record) {
  ordered_json out = ordered_json::object();
  for (const auto& o : form.outputs) out[std::string(o.key)] = o.write(record);
  return out;
}

}  // namespace ve::legacy_settings
