// The page's handle on one SQL Server database: the backend keeps the settings under
// an id and opens a fresh connection for every statement. Envelopes pass through as
// the backend sent them; a refused bridge call rejects.
import type { DbConfig } from '../settings/model'
import type { DbConnectionConfig, DbError } from '../shell/command-records'
import { dbConnect, dbExecute, dbSelect, testDbConnection, type CommandResponse } from '../shell/commands'
import { isSuccess } from '../shell/result'

export type DbRow = Record<string, unknown>

// The settings go over as they are: a record lacking a field is the backend's to refuse.
const asSent = (config: DbConfig) => config as DbConnectionConfig

// A list hole would not survive the trip to the backend as a value of its own.
const bound = (values: unknown[]) => Array.from(values, (value) => (value === undefined ? null : value))

export class DbConnection {
  constructor(readonly id: string) {}

  static test(config: DbConfig): Promise<CommandResponse<string, DbError>> {
    return testDbConnection({ config: asSent(config) })
  }

  static async connect(config: DbConfig): Promise<CommandResponse<DbConnection, DbError>> {
    const answer = await dbConnect({ config: asSent(config) })
    return isSuccess(answer) ? { status: 'success', data: new DbConnection(answer.data) } : answer
  }

  select<Row = DbRow>(query: string, values: unknown[] = []): Promise<CommandResponse<Row[], DbError>> {
    return dbSelect<Row>({ id: this.id, query, values: bound(values) })
  }

  execute(query: string, values: unknown[] = []): Promise<CommandResponse<number, DbError>> {
    return dbExecute({ id: this.id, query, values: bound(values) })
  }
}
