// The tables and views of a custom SQL Server database with their columns, for the
// column mapping. Tables are named with their schema, and column names travel as a
// JSON array, so neither a dot nor a comma in a name can split or merge entries.
import { DbConnection } from '../../adapters/db-connection'
import { sqlIdentifier } from '../../adapters/sql-text'
import type { AvailableTable, DbConfig } from '../../settings/model'
import type { DbError } from '../../shell/command-records'
import type { CommandResponse } from '../../shell/commands'
import { isSuccess } from '../../shell/result'

export const tableListQuery = `
SELECT
  t.TABLE_SCHEMA,
  t.TABLE_NAME,
  t.TABLE_TYPE,
  '[' + STRING_AGG(CAST('"' + STRING_ESCAPE(c.COLUMN_NAME, 'json') + '"' AS NVARCHAR(MAX)), ',')
    WITHIN GROUP (ORDER BY c.ORDINAL_POSITION) + ']' AS COLUMNS
FROM INFORMATION_SCHEMA.TABLES t
JOIN INFORMATION_SCHEMA.COLUMNS c
  ON c.TABLE_SCHEMA = t.TABLE_SCHEMA
  AND c.TABLE_NAME = t.TABLE_NAME
WHERE t.TABLE_CATALOG = DB_NAME()
  AND t.TABLE_TYPE IN ('BASE TABLE', 'VIEW')
GROUP BY t.TABLE_SCHEMA, t.TABLE_NAME, t.TABLE_TYPE
ORDER BY t.TABLE_SCHEMA, t.TABLE_NAME;`

type TableRow = { TABLE_SCHEMA?: unknown; TABLE_NAME?: unknown; COLUMNS?: unknown }

function columnNames(text: unknown): string[] {
  try {
    const names: unknown = JSON.parse(String(text))
    return Array.isArray(names) ? names.map(String) : []
  } catch {
    return []
  }
}

/** One entry per row, named "[schema].[table]" as the adapter addresses it. */
export const toAvailableTables = (rows: TableRow[]): AvailableTable[] =>
  rows.map((row) => ({
    tableName: sqlIdentifier(String(row.TABLE_SCHEMA ?? ''), String(row.TABLE_NAME ?? '')),
    columns: columnNames(row.COLUMNS),
  }))

/** "[dbo].[Ship]]Log]" reads "dbo.Ship]Log". */
export const tableLabel = (tableName: string): string =>
  [...tableName.matchAll(/\[((?:[^\]]|\]\])*)\]/g)].map((part) => part[1].replaceAll(']]', ']')).join('.') || tableName

// The backend keeps every registered connection for the life of the program, password
// included, so one identical configuration is registered once.
const connections = new Map<string, Promise<CommandResponse<DbConnection, DbError>>>()

const configKey = (config: DbConfig) =>
  JSON.stringify([config.host, config.port, config.instance, config.database, config.username, config.password])

function connectionFor(config: DbConfig): Promise<CommandResponse<DbConnection, DbError>> {
  const key = configKey(config)
  let pending = connections.get(key)
  if (!pending) {
    pending = DbConnection.connect(config)
    connections.set(key, pending)
    // A refused or failed registration is not kept: the next attempt tries again.
    pending.then(
      (answer) => isSuccess(answer) || connections.delete(key),
      () => connections.delete(key),
    )
  }
  return pending
}

/** Rejects when a command call is refused. */
export async function listTables(config: DbConfig): Promise<CommandResponse<AvailableTable[], DbError>> {
  const connected = await connectionFor(config)
  if (!isSuccess(connected)) return connected
  const listed = await connected.data.select<TableRow>(tableListQuery)
  if (!isSuccess(listed)) return listed
  return { status: 'success', data: Array.isArray(listed.data) ? toAvailableTables(listed.data) : [] }
}
