// What reaches the settings file: the settings without their secrets, and for
// the selected system only the keys its record stores.
import { customQRPositionFields, type PharmacySelection, type StoredSettings } from './model'

type Stored = Record<string, unknown>

const withoutPassword = <T extends { password: string }>(block: T): T => ({ ...block, password: '' })

export function toStoredPharmacySettings(pharmacy: PharmacySelection): Stored {
  switch (pharmacy.currentSelection) {
    case 'Liberty':
    case 'Pioneer': {
      const s = pharmacy.settings
      return { database: withoutPassword(s.database), searchOption: s.searchOption, verboseLogging: s.verboseLogging }
    }
    case 'Database': {
      const s = pharmacy.settings
      return {
        database: withoutPassword(s.database),
        selectedSearchTable: { ...s.selectedSearchTable },
        selectedInsertTable: { ...s.selectedInsertTable },
        firstNameRequired: s.firstNameRequired,
        lastNameRequired: s.lastNameRequired,
        verboseLogging: s.verboseLogging,
      }
    }
    case 'PioneerApi': {
      const s = pharmacy.settings
      return { apiUrl: s.apiUrl, apiUser: s.apiUser, apiKey: '', verboseLogging: s.verboseLogging }
    }
    case 'ScriptPro': {
      const s = pharmacy.settings
      return { server: withoutPassword(s.server), verboseLogging: s.verboseLogging, folderPath: s.folderPath }
    }
    case 'CustomQR': {
      const s = pharmacy.settings
      const stored: Stored = { delimiterSelect: s.delimiterSelect }
      for (const field of customQRPositionFields) if (s[field] !== undefined) stored[field] = s[field]
      stored.verboseLogging = s.verboseLogging
      return stored
    }
    case 'PrimeRX': {
      const s = pharmacy.settings
      return {
        primeImportPath: s.primeImportPath,
        primeExportPath: s.primeExportPath,
        createNewLine: s.createNewLine,
        verboseLogging: s.verboseLogging,
        locationDefaults: { ...s.locationDefaults },
      }
    }
    case 'ComputerRX': {
      const s = pharmacy.settings
      return {
        computerImportExportPath: s.computerImportExportPath,
        computerSystemDataPath: s.computerSystemDataPath,
        verboseLogging: s.verboseLogging,
        locationDefaults: { ...s.locationDefaults },
      }
    }
    default:
      throw new Error('Unknown pharmacy type')
  }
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
