// What the three SQL Server adapters share: one handle opened at initialise, the
// settings kept by reference, the not-initialised guard and the settings test.
import type { DbConfig } from '../settings/model'
import { isError, isSuccess } from '../shell/result'
import { DbConnection } from './db-connection'
import { type PluginContext } from './plugin'
import { failed, succeeded, type PluginResult } from '../courier/pharmacy-records'
import { logIfVerbose } from './verbose-log'

export type SqlServerSettings = { database: DbConfig; verboseLogging: boolean }

export abstract class SqlServerAdapter<S extends SqlServerSettings> {
  protected settings: S | undefined
  protected connection: DbConnection | undefined

  async initialize(settings: unknown, _context?: PluginContext): Promise<PluginResult> {
    this.settings = settings as S
    this.connection = undefined
    const connected = await DbConnection.connect(this.settings.database)
    if (isError(connected)) return failed('connection', connected.error.message)
    this.connection = connected.data
    return succeeded(undefined)
  }

  async cleanup(): Promise<void> {
    this.settings = undefined
    this.connection = undefined
  }

  async validateSettings(settings: unknown): Promise<PluginResult<true>> {
    const tested = await DbConnection.test((settings as S).database)
    return isSuccess(tested) ? succeeded(true) : failed('validation', tested.error.message)
  }

  /** The settings and the handle, or nothing before a successful initialise. */
  protected session(): { settings: S; db: DbConnection } | undefined {
    return this.settings && this.connection ? { settings: this.settings, db: this.connection } : undefined
  }

  protected log(message: string): void {
    logIfVerbose(this.settings, message)
  }
}
