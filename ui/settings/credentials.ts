// Secrets of the settings live in the desktop's credential store under the
// application identifier, one entry per credential name.
import { getIdentifier } from '../shell/app-info'
import { getPassword, setPassword } from '../shell/credentials'
import type { PharmacySelection } from './model'
import { defaultDbConfig, defaultSftpConfig, type DbConfig, type SFTPConfig } from './model'
import type { SoftwareId } from './software'

let service: Promise<string> | undefined

export function getCredentialService(): Promise<string> {
  service ??= getIdentifier().catch((err: unknown) => {
    service = undefined
    throw err
  })
  return service
}

export const getCredential = (service: string, user: string): Promise<string | null> => getPassword(service, user)

export const setCredential = (service: string, user: string, password: string): Promise<void> =>
  setPassword(service, user, password)

export const courierKeyCredential = 'courier-api-key'

type SecretSlot = {
  name: string
  read(settings: PharmacySelection['settings']): string
  /** Puts the secret in place, creating the record that holds it when it is missing. */
  fill(settings: PharmacySelection['settings'], secret: string): void
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === 'object' && !Array.isArray(value)

// The backend needs a port and an instance text; a stored block from before they existed lacks them.
function completeDbConfig(holder: { database?: DbConfig }): DbConfig {
  if (!isRecord(holder.database)) holder.database = defaultDbConfig()
  const db = holder.database
  if (db.port === undefined || db.port === null) db.port = 1433
  if (db.instance === undefined || db.instance === null) db.instance = ''
  return db
}

const databaseSlot = (name: string): SecretSlot => ({
  name,
  read: (settings) => (settings as { database?: DbConfig }).database?.password ?? '',
  fill: (settings, secret) => {
    completeDbConfig(settings as { database?: DbConfig }).password = secret
  },
})

// null: the system keeps no secret.
export const pharmacySecrets: Record<SoftwareId, SecretSlot | null> = {
  Liberty: databaseSlot('liberty-database-password'),
  Pioneer: databaseSlot('pioneer-database-password'),
  Database: databaseSlot('custom-database-password'),
  PioneerApi: {
    name: 'pioneer-api-key',
    read: (settings) => (settings as { sharedKey?: string }).sharedKey ?? '',
    fill: (settings, secret) => {
      ;(settings as { sharedKey?: string }).sharedKey = secret
    },
  },
  ScriptPro: {
    name: 'script-pro-password',
    read: (settings) => (settings as { server?: SFTPConfig }).server?.password ?? '',
    fill: (settings, secret) => {
      const holder = settings as { server?: SFTPConfig }
      if (!isRecord(holder.server)) holder.server = defaultSftpConfig()
      holder.server.password = secret
    },
  },
  CustomQR: null,
  PrimeRX: null,
  ComputerRX: null,
}
