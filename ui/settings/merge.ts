// Stored settings laid over fresh defaults, one level deep: a stored nested
// record replaces the default one whole.
import { defaultLibertySettings, defaultPharmacySettings, defaultSettings, type StoredSettings } from './model'
import { isSoftwareId } from './software'

type Loose = Record<string, unknown>

const asRecord = (value: unknown): Loose =>
  value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Loose) : {}

export function mergePharmacyDefaults(stored: unknown, selection: unknown): StoredSettings['pharmacy']['settings'] {
  if (!isSoftwareId(selection)) return defaultLibertySettings()
  return { ...defaultPharmacySettings[selection](), ...asRecord(stored) } as StoredSettings['pharmacy']['settings']
}

export function mergeWithDefaults(storedValue: unknown): StoredSettings {
  const stored = asRecord(storedValue)
  const d = defaultSettings()
  const storedPharmacy = asRecord(stored.pharmacy)
  const selection = storedPharmacy.currentSelection ?? 'Liberty'
  const merged: Loose = {
    ...d,
    ...stored,
    pharmacy: { currentSelection: selection, settings: mergePharmacyDefaults(storedPharmacy.settings, selection) },
    courier: { ...d.courier, ...asRecord(stored.courier) },
    location: { ...d.location, ...asRecord(stored.location) },
    printer: { ...d.printer, ...asRecord(stored.printer) },
  }
  if (stored.defaults !== undefined && stored.defaults !== null) merged.defaults = { ...asRecord(stored.defaults) }
  else delete merged.defaults
  return merged as StoredSettings
}
