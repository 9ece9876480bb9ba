// What reaches the settings file: the settings without their secrets, and for
// the selected system only the keys its record stores.
import {
  customQRPositionFields,
  type LibertyPharmacySettings,
  type PharmacySelection,
  type PharmacySettingsById,
  type PioneerPharmacySettings,
  type StoredSettings,
} from './model'
import { isSoftwareId, type SoftwareId } from './software'

type Stored = Record<string, unknown>

const withoutPassword = <T extends { password: string }>(block: T): T => ({ ...block, password: '' })

const databaseSystem = (s: LibertyPharmacySettings | PioneerPharmacySettings): Stored => ({
  database: withoutPassword(s.database),
  searchOption: s.searchOption,
  verboseLogging: s.verboseLogging,
})

const storedForms: { [K in SoftwareId]: (settings: PharmacySettingsById[K]) => Stored } = {
  Liberty: databaseSystem,
  Pioneer: databaseSystem,
  Database: (s) => ({
    database: withoutPassword(s.database),
    selectedSearchTable: { ...s.selectedSearchTable },
    selectedInsertTable: { ...s.selectedInsertTable },
    firstNameRequired: s.firstNameRequired,
    lastNameRequired: s.lastNameRequired,
    verboseLogging: s.verboseLogging,
  }),
  PioneerApi: (s) => ({ apiUrl: s.apiUrl, apiUser: s.apiUser, apiKey: '', verboseLogging: s.verboseLogging }),
  ScriptPro: (s) => ({ server: withoutPassword(s.server), verboseLogging: s.verboseLogging, folderPath: s.folderPath }),
  CustomQR: (s) => {
    const stored: Stored = { delimiterSelect: s.delimiterSelect }
    for (const field of customQRPositionFields) if (s[field] !== undefined) stored[field] = s[field]
    stored.verboseLogging = s.verboseLogging
    return stored
  },
  PrimeRX: (s) => ({
    primeImportPath: s.primeImportPath,
    primeExportPath: s.primeExportPath,
    createNewLine: s.createNewLine,
    verboseLogging: s.verboseLogging,
    locationDefaults: { ...s.locationDefaults },
  }),
  ComputerRX: (s) => ({
    computerImportExportPath: s.computerImportExportPath,
    computerSystemDataPath: s.computerSystemDataPath,
    verboseLogging: s.verboseLogging,
    locationDefaults: { ...s.locationDefaults },
  }),
}

export function toStoredPharmacySettings(pharmacy: PharmacySelection): Stored {
  if (!isSoftwareId(pharmacy.currentSelection)) throw new Error('Unknown pharmacy type')
  // Each selection's record is of its own system's type.
  const form = storedForms[pharmacy.currentSelection] as (settings: PharmacySelection['settings']) => Stored
  return form(pharmacy.settings)
}

/** The form written to the file, and the only form of the settings that may be logged. */
export function toStoredSettings(settings: StoredSettings): Stored {
  const stored: Stored = {
    pharmacy: {
      currentSelection: settings.pharmacy.currentSelection,
      settings: toStoredPharmacySettings(settings.pharmacy),
    },
    courier: { apiUrl: settings.courier.apiUrl, apiKey: '' },
    location: { ...settings.location },
    printer: { ...settings.printer },
  }
  if (settings.defaults) stored.defaults = { ...settings.defaults }
  return stored
}
