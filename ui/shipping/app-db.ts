// The page's one handle on the local database that it shares with the backend.
import { loadDatabase, type SqlDatabase } from '../shell/sql'

export class AppDb {
  private constructor(readonly _db: SqlDatabase) {}

  static async init(): Promise<AppDb> {
    return new AppDb(await loadDatabase('sqlite:verudoraz-evoruduz.db'))
  }
}

let instance: AppDb | undefined

/** Opens the database and keeps it as the page's instance, replacing any earlier one. */
export async function initAppDb(): Promise<void> {
  instance = await AppDb.init()
}

export function getAppDb(): AppDb {
  if (!instance) throw new Error('AppDb is not initialized.')
  return instance
}
