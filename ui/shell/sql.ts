// The shell's SQL service: a database is addressed by the connection string it was loaded with.
import { invoke } from './bridge'

export type ExecuteResult = { rowsAffected: number; lastInsertId: number }

export type SqlDatabase = {
  select<T = Record<string, unknown>>(query: string, values?: unknown[]): Promise<T[]>
  execute(query: string, values?: unknown[]): Promise<ExecuteResult>
}

export async function loadDatabase(url: string): Promise<SqlDatabase> {
  const db = await invoke<string>('plugin:sql|load', { db: url })
  return {
    select: (query, values = []) => invoke('plugin:sql|select', { db, query, values }),
    execute: (query, values = []) => invoke('plugin:sql|execute', { db, query, values }),
  }
}
