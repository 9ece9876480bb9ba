// A stand-in for the backend's SQL Server commands behind the real bridge: records every
// statement with its values and answers as the test says. Inserts land in `rows` the way
// a server would keep them: at once outside a transaction, at COMMIT inside one, and not
// at all when a failure aborts the transaction.
import { installFakeShell } from '../../shell/testing/fake-shell'
import type { DbError } from '../../shell/command-records'

export type SqlCall = { command: string; id?: string; query: string; values: unknown[] }
type Answer<T> = T | { error: DbError }

export type RecordingOptions = {
  /** The rows of a select. */
  select?: (call: SqlCall) => Answer<Record<string, unknown>[]>
  /** Whether one INSERT of an execute fails; its own values are passed. */
  failInsert?: (values: unknown[]) => DbError | undefined
  connect?: () => Answer<string>
  test?: () => Answer<string>
}

export const sameText = (query: string) => query.replace(/\s+/g, ' ').trim()

const envelope = <T>(answer: Answer<T>) =>
  answer !== null && typeof answer === 'object' && 'error' in answer
    ? { status: 'error', error: answer.error }
    : { status: 'success', data: answer }

// The values one statement names, in the order it names them.
const valuesOf = (statement: string, values: unknown[]) =>
  [...statement.matchAll(/@P(\d+)/g)].map((m) => values[Number(m[1]) - 1])

export function installRecordingSqlServer(options: RecordingOptions = {}) {
  const calls: SqlCall[] = []
  const rows: unknown[][] = []
  let nextId = 0

  function execute(values: unknown[], query: string): { error: DbError } | undefined {
    let inTransaction = false
    let abortOnError = false
    let pending: unknown[][] = []
    for (const statement of query.split(';').map(sameText).filter(Boolean)) {
      if (/^SET XACT_ABORT ON$/i.test(statement)) abortOnError = true
      else if (/^BEGIN TRAN$/i.test(statement)) inTransaction = true
      else if (/^COMMIT TRAN$/i.test(statement)) {
        rows.push(...pending)
        pending = []
        inTransaction = false
      } else if (/^INSERT /i.test(statement)) {
        const own = valuesOf(statement, values)
        const error = options.failInsert?.(own)
        if (error) {
          if (!(inTransaction && abortOnError)) rows.push(...pending)
          return { error }
        }
        if (inTransaction) pending.push(own)
        else rows.push(own)
      }
    }
    return undefined
  }

  const record = (command: string) => (args: Record<string, unknown>) => {
    const call = { command, id: args.id as string, query: args.query as string, values: args.values as unknown[] }
    calls.push(call)
    return call
  }

  const shell = installFakeShell({
    commands: {
      test_db_connection: () => envelope(options.test?.() ?? 'Connection successful! Server: Test SQL Server'),
      db_connect: () => envelope(options.connect?.() ?? `connection-${++nextId}`),
      db_select: (args) => {
        const call = record('db_select')(args)
        return envelope(options.select?.(call) ?? [])
      },
      db_execute: (args) => {
        const call = record('db_execute')(args)
        const before = rows.length
        return envelope(execute(call.values, call.query) ?? rows.length - before)
      },
    },
  })
  return { shell, calls, rows, uninstall: shell.uninstall }
}
