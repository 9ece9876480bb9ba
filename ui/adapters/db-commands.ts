// The backend's SQL Server commands, typed. Stands in until the page's one typed
// command list exists; only db-connection.ts calls these.
import { invoke } from '../shell/bridge'
import type { DbConfig } from '../settings/model'

export type CommandResponse<T, E> = { status: 'success'; data: T } | { status: 'error'; error: E }

export type DbErrorType = 'connection' | 'authentication' | 'query'
export type DbError = { type: DbErrorType; message: string }

export const testDbConnection = (config: DbConfig) =>
  invoke<CommandResponse<string, DbError>>('test_db_connection', { config })

export const dbConnect = (config: DbConfig) => invoke<CommandResponse<string, DbError>>('db_connect', { config })

export const dbSelect = <Row>(id: string, query: string, values: unknown[]) =>
  invoke<CommandResponse<Row[], DbError>>('db_select', { id, query, values })

export const dbExecute = (id: string, query: string, values: unknown[]) =>
  invoke<CommandResponse<number, DbError>>('db_execute', { id, query, values })
