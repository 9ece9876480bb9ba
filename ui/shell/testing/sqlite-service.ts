/// <reference types="node" />
// The shell's SQL service for page tests: a real SQLite database whose schema the
// backend's own migrations made (through its headless `invoke` tool), with the
// service's binding and row rules. Plug `handlers` into installFakeShell's commands.
import { execFileSync } from 'node:child_process'
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import initSqlJs, { type SqlValue } from 'sql.js'

const SQL = await initSqlJs()
// The page's tests run from ui/.
const repoRoot = join(process.cwd(), '..')
let migrated: Uint8Array | undefined

function migratedFile(): Uint8Array {
  if (migrated) return migrated
  const invoke = process.env.VE_INVOKE ?? join(repoRoot, 'build/tests/invoke')
  if (!existsSync(invoke)) throw new Error(`${invoke} is missing: build the backend first (make build)`)
  const home = mkdtempSync(join(tmpdir(), 've-sql-'))
  try {
    const call = JSON.stringify({ db: 'sqlite:verudoraz-evoruduz.db', query: 'SELECT 1', values: [] })
    execFileSync(invoke, ['plugin:sql|select', call], {
      env: { ...process.env, HOME: home, XDG_DATA_HOME: '', XDG_RUNTIME_DIR: '' },
      stdio: 'ignore',
    })
    const folder = join(home, '.local/share')
    const app = readdirSync(folder).find((name) => existsSync(join(folder, name, 'verudoraz-evoruduz.db')))
    if (!app) throw new Error('the backend made no database file')
    migrated = new Uint8Array(readFileSync(join(folder, app, 'verudoraz-evoruduz.db')))
    return migrated
  } finally {
    rmSync(home, { recursive: true, force: true })
  }
}

// As the service binds: "$n" is the n-th value, booleans are the texts "true"/"false".
const statementOf = (query: string) => query.replace(/\$(\d+)/g, '?$1')
function bound(value: unknown): SqlValue {
  if (typeof value === 'boolean') return String(value)
  if (value === undefined || value === null) return null
  if (typeof value === 'object') return JSON.stringify(value)
  return value as SqlValue
}

type Args = Record<string, unknown>

/** A fresh copy of the migrated database for one test. */
export function migratedDatabase() {
  const db = new SQL.Database(migratedFile())
  const run = <T>(job: () => T): T => {
    try {
      return job()
    } catch (err) {
      throw `database error: ${(err as Error).message}`
    }
  }

  const select = (query: string, values: unknown[] = []) =>
    run(() => {
      const statement = db.prepare(statementOf(query))
      try {
        statement.bind(values.map(bound))
        const rows: Record<string, SqlValue>[] = []
        while (statement.step()) rows.push(statement.getAsObject())
        return rows
      } finally {
        statement.free()
      }
    })

  const execute = (query: string, values: unknown[] = []) =>
    run(() => {
      db.run(statementOf(query), values.map(bound))
      const rowsAffected = db.getRowsModified()
      const lastInsertId = db.exec('SELECT last_insert_rowid()')[0].values[0][0] as number
      return { rowsAffected, lastInsertId }
    })

  return {
    handlers: {
      'plugin:sql|select': ({ query, values }: Args) => select(query as string, values as unknown[]),
      'plugin:sql|execute': ({ query, values }: Args) => execute(query as string, values as unknown[]),
    },
    /** For a test's own setup and checks, with the same rules. */
    select,
    execute,
    close: () => db.close(),
  }
}
