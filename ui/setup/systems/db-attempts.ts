// The connection test and the table listing of the SQL Server block, as outcomes
// for its status line.
import { DbConnection } from '../../adapters/db-connection'
import type { AvailableTable, DbConfig } from '../../settings/model'
import type { AttemptOutcome } from '../fields/attempt-status'
import { listTables } from './table-listing'

// A refused call rejects with a bare text from the shell, which names no setting.
const refusal = (err: unknown): AttemptOutcome => {
  const message = (err as { message?: unknown } | null)?.message
  return { ok: false, text: typeof message === 'string' && message !== '' ? message : 'Unknown error' }
}

export async function testConnection(database: DbConfig): Promise<AttemptOutcome> {
  try {
    const answer = await DbConnection.test(database)
    return answer.status === 'success'
      ? { ok: true, text: 'Connection successful' }
      : { ok: false, text: answer.error.message }
  } catch (err) {
    return refusal(err)
  }
}

/** Lists the tables; `listed` receives them only when the listing answered. */
export async function applyTableList(
  database: DbConfig,
  listed: (tables: AvailableTable[]) => void,
): Promise<AttemptOutcome> {
  try {
    const answer = await listTables(database)
    if (answer.status !== 'success') return { ok: false, text: answer.error.message || 'Unknown error' }
    listed(answer.data)
    return { ok: true, text: 'Applied' }
  } catch (err) {
    return refusal(err)
  }
}
