/*
 * Answers the page's SQL Server calls. Arguments or state that cannot be read end a command with
 * std::unexpected, while database failures travel inside a CommandResponse as a DbError.
 * db_connect stores settings, not an open connection, and hands out an id; db_select and
 * db_execute need that id and work on a copy of the settings. The registry in DbInstances is
 * shared by these three and guarded by its lock.
 */
#include "src/db/sql_server/commands.hpp"

#include <mutex>
#include <optional>

#include "src/commands/command_response.hpp"
#include "src/db/sql_server/connection.hpp"
#include "src/db/sql_server/connection_id.hpp"
#include "src/db/sql_server/db_config_decode.hpp"
#include "src/db/sql_server/queries.hpp"

namespace ve::db {
namespace {

using commands::CommandResponse;
using commands::CommandResult;

// The stored settings, copied out under shared access: the lock is never held across
// network work, so a stalled server cannot hold back db_connect (and, the lock being
// fair, every later call behind it).
std::optional<DbConfig> stored_settings(DbInstances& instances, const std::string& id) {
  std::shared_lock lock(instances.lock);
  auto it = instances.connections.find(id);
  if (it == instances.connections.end()) return std::nullopt;
  // The copy is made while the lock is still held; a reference or iterator handed out instead
  // could be invalidated by another call.
  return it->second;
}

DbError unknown_id(const std::string& id) {
  return {DbError::Kind::Authentication, "Database connection: '" + id + "'"};
}

// Reads id, query and values, then the registry, and runs `work` with the settings
// stored under the id.
template <class T, class Work>
CommandResult with_stored_settings(const commands::ArgReader& args, Work work) {
  // The order decides which error is reported when several arguments are bad: id, then query, then
  // values. The registry is not touched until all three are read.
  auto id = args.text("id");
  if (!id) return std::unexpected(id.error());
  auto query = args.text("query");
  if (!query) return std::unexpected(query.error());
  auto values = args.json_list("values");
  if (!values) return std::unexpected(values.error());
  auto instances = args.state<DbInstances>();
  if (!instances) return std::unexpected(instances.error());

  auto config = stored_settings(instances->get(), *id);
  // An id without stored settings is a database error for the page, not a failed command, and work
  // is not run.
  if (!config) return CommandResponse<T, DbError>::error(unknown_id(*id));
  return CommandResponse<T, DbError>(work(*config, *query, std::move(*values)));
}

}  // namespace

// Leaves nothing behind: no id is made and the registry is not used.
CommandResult test_db_connection(const commands::ArgReader& args) {
  auto config = args.record("config", decode_db_config);
  if (!config) return std::unexpected(config.error());
  auto version = fetch_server_version(*config);
  if (!version) return CommandResponse<std::string, DbError>::error(std::move(version.error()));
  return CommandResponse<std::string, DbError>::success("Connection successful! Server: " + *version);
}

CommandResult db_connect(const commands::ArgReader& args) {
  auto config = args.record("config", decode_db_config);
  if (!config) return std::unexpected(config.error());
  auto instances = args.state<DbInstances>();
  if (!instances) return std::unexpected(instances.error());

  // The settings must pass a real query before they are stored, so a failure here leaves no id.
  // This network work is done before the lock is taken.
  if (auto version = fetch_server_version(*config); !version)
    return CommandResponse<std::string, DbError>::error(std::move(version.error()));
  std::string id = new_connection_id();
  {
    // Exclusive because the map changes; the block releases the lock before the answer is built.
    std::unique_lock lock(instances->get().lock);
    instances->get().connections.insert_or_assign(id, std::move(*config));
  }
  return CommandResponse<std::string, DbError>::success(std::move(id));
}

CommandResult db_select(const commands::ArgReader& args) {
  // The template argument is the type of the answer's data: row objects here, a row count in
  // db_execute.
  return with_stored_settings<RowObjects>(args, [](const DbConfig& config, const std::string& query, auto values) {
    return run_sql_server_query(config, query, std::move(values));
  });
}

CommandResult db_execute(const commands::ArgReader& args) {
  return with_stored_settings<std::uint64_t>(args, [](const DbConfig& config, const std::string& query, auto values) {
    return run_sql_server_statement(config, query, std::move(values));
  });
}

}  // namespace ve::db
