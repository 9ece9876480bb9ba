// The page's SQL Server commands. Each runs as a task of its own and answers with a
// CommandResponse: {"status":"success","data":…} or {"status":"error","error":DbError}.
#pragma once
#include "src/commands/command_table.hpp"

namespace ve::db {

// {config}: "Connection successful! Server: " and the server's version banner.
commands::CommandResult test_db_connection(const commands::ArgReader& args);

// {config}: checks the settings as test_db_connection does, then stores them in
// DbInstances under a new id, which is the data.
commands::CommandResult db_connect(const commands::ArgReader& args);

// {id, query, values}: the row objects of every result set.
commands::CommandResult db_select(const commands::ArgReader& args);

// {id, query, values}: the number of rows the statement affected.
commands::CommandResult db_execute(const commands::ArgReader& args);

}  // namespace ve::db
