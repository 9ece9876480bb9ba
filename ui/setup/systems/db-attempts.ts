// The connection test and the table listing of the SQL Server block, as outcomes
// for its status line.
import { DbConnection } from '../../adapters/db-connection'
import type { AvailableTable, DbConfig } from '../../settings/model'
import { errorMessage } from '../../shell/error-message'
import { isSuccess } from '../../shell/result'
import type { AttemptOutcome } from '../fields/attempt-status'
import { listTables } from './table-listing'

// A refused call rejects with a bare text from the shell, which names no setting.
const refusal = (err: unknown): AttemptOutcome => ({ ok: false, text: errorMessage(err, 'Unknown error') })

export async function testConnection(database: DbConfig): Promise<AttemptOutcome> {
  try {
    const answer = await DbConnection.test(database)
    return isSuccess(answer) ? { ok: true, text: 'Connection successful' } : { ok: false, text: answer.error.message }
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
    if (!isSuccess(answer)) return { ok: false, text: answer.error.message || 'Unknown error' }
    listed(answer.data)
    return { ok: true, text: 'Applied' }
  } catch (err) {
    return refusal(err)
  }
}
