/*
 * Tells two kinds of connection apart by their keys alone. The value is first read into a tree, so
 * that both shapes can be tried on it without reading the input twice; each attempt checks keys
 * and kinds and hands back the members in the order of its key table. The first shape that fits
 * decides the variant, and writing emits just that shape's keys.
 */
#include "src/legacy_settings/database_config.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "src/legacy_settings/value_tree.hpp"

namespace ve::legacy_settings {
namespace {

using nlohmann::ordered_json;

// The keys of one shape: text members and at most one flag; every key but those
// marked optional must occur exactly once.
struct ShapeKey {
  // A key table's order is a contract: the values come back by position, and match_shape picks
  // them by index.
  std::string_view key;
  bool flag = false;
  bool optional = false;
};

template <std::size_t N>
using ShapeValues = std::array<std::optional<JsonValue>, N>;

// The members of the shape's keys, or nothing when the value does not fit.
template <std::size_t N>
std::optional<ShapeValues<N>> try_shape(const JsonValue& value, const std::array<ShapeKey, N>& keys) {
  if (value.kind != JsonValue::Kind::object) return std::nullopt;
  ShapeValues<N> found;
  for (const auto& [key, member] : value.members) {
    for (std::size_t i = 0; i < N; ++i) {
      // A key outside the table is passed over, so extra members never prevent a match.
      if (keys[i].key != key) continue;
      const auto wanted = keys[i].flag ? JsonValue::Kind::flag : JsonValue::Kind::text;
      // A slot already filled means the key occurred twice. The kind is checked for optional keys
      // too: "instance": null does not fit, although leaving "instance" out does.
      if (found[i] || member.kind != wanted) return std::nullopt;
      found[i] = member;
    }
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (!found[i] && !keys[i].optional) return std::nullopt;
  }
  return found;
}

// Only "instance" can be absent once a shape has matched, and it then becomes the empty text.
std::string text_of(const std::optional<JsonValue>& v) { return v ? v->text : std::string(); }

constexpr std::array<ShapeKey, 5> kSqlKeys = {{{"host"}, {"port"}, {"instance", false, true}, {"database"}, {"user"}}};
constexpr std::array<ShapeKey, 5> kFolderKeys = {
    {{"server"}, {"port"}, {"user"}, {"folder"}, {"verboseLogging", true}}};

std::optional<DatabaseConfig> match_shape(const JsonValue& value) {
  // The order matters for an object holding the keys of both shapes: it becomes a SqlConnection,
  // and "server" and "folder" are ignored as extra keys.
  if (const auto sql = try_shape(value, kSqlKeys)) {
    const auto& v = *sql;
    return SqlConnection{text_of(v[0]), text_of(v[1]), text_of(v[2]), text_of(v[3]), text_of(v[4])};
  }
  if (const auto folder = try_shape(value, kFolderKeys)) {
    const auto& v = *folder;
    // The flag is dereferenced without a test because "verboseLogging" is not optional, so
    // try_shape has already proved it present.
    return FolderConnection{text_of(v[0]), text_of(v[1]), text_of(v[2]), text_of(v[3]), v[4]->flag};
  }
  return std::nullopt;
}

constexpr int kMemberLevel = 2;

}  // namespace

json::Read<DatabaseConfig> deserialize_database_config(json::Reader& reader) {
  const auto value = read_json_value(reader, kMemberLevel);
  if (!value) return std::unexpected(value.error());
  auto matched = match_shape(*value);
  // Malformed JSON has returned above with the reader's own error; this one is for a well-formed
  // value of the wrong shape.
  if (!matched)
    return std::unexpected(reader.error_here("data did not match any variant of untagged enum DatabaseConfig"));
  return std::move(*matched);
}

json::Read<> read_into(json::Reader& reader, DatabaseConfig& value) {
  auto config = deserialize_database_config(reader);
  if (!config) return std::unexpected(std::move(config.error()));
  // Assigned only after a full match, so a failed read leaves the caller's value as it was.
  value = std::move(*config);
  return {};
}

void to_json(ordered_json& j, const DatabaseConfig& value) {
  j = ordered_json::object();
  if (const auto* sql = std::get_if<SqlConnection>(&value)) {
    j["host"] = sql->host;
    j["port"] = sql->port;
    j["instance"] = sql->instance;
    j["database"] = sql->database;
    j["user"] = sql->user;
  } else {
    const auto& folder = std::get<FolderConnection>(value);
    j["server"] = folder.server;
    j["port"] = folder.port;
    j["user"] = folder.user;
    j["folder"] = folder.folder;
    j["verboseLogging"] = folder.verbose_logging;
  }
}

}  // namespace ve::legacy_settings
