// The page's handle on one SQL Server database: the backend keeps the settings under
// an id and opens a fresh connection for every statement. Envelopes pass through as
// the backend sent them; a refused bridge call rejects.
import type { DbConfig } from '../settings/model'
import { dbConnect, dbExecute, dbSelect, testDbConnection, type CommandResponse, type DbError } from './db-commands'

export type DbRow = Record<string, unknown>

// A list hole would not survive the trip to the backend as a value of its own.
const bound = (values: unknown[]) => Array.from(values, (value) => (value === undefined ? null : value))

export class DbConnection {
  constructor(readonly id: string) {}

  static test(config: DbConfig): Promise<CommandResponse<string, DbError>> {
    return testDbConnection(config)
  }

  static async connect(config: DbConfig): Promise<CommandResponse<DbConnection, DbError>> {
    const answer = await dbConnect(config)
    return answer.status === 'success' ? { status: 'success', data: new DbConnection(answer.data) } : answer
  }

  select<Row = DbRow>(query: string, values: unknown[] = []): Promise<CommandResponse<Row[], DbError>> {
    return dbSelect<Row>(this.id, query, bound(values))
  }

  execute(query: string, values: unknown[] = []): Promise<CommandResponse<number, DbError>> {
    return dbExecute(this.id, query, bound(values))
  }
}
