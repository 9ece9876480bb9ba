// Which rule checks the record of each pharmacy system, and the switch from one
// system to another; the setup wizard and the settings screen share both.
import type { ZodType } from 'zod'
import {
  defaultPharmacySettings,
  type CustomQRPharmacySettings,
  type DbConfig,
  type PharmacySelection,
} from '../../settings/model'
import {
  computerRXSettingsSchema,
  databaseSettingsSchema,
  duplicatePositions,
  libertySettingsSchema,
  pioneerApiSettingsSchema,
  pioneerSettingsSchema,
  primeRXSettingsSchema,
  scriptProSettingsSchema,
  validateWithSchema,
  type ErrorMap,
} from '../../settings/schemas'
import type { SoftwareId } from '../../settings/software'

const pharmacySchemas: Partial<Record<SoftwareId, ZodType>> = {
  Liberty: libertySettingsSchema,
  Pioneer: pioneerSettingsSchema,
  Database: databaseSettingsSchema,
  PioneerApi: pioneerApiSettingsSchema,
  ScriptPro: scriptProSettingsSchema,
  PrimeRX: primeRXSettingsSchema,
  ComputerRX: computerRXSettingsSchema,
}

/** The quick check: whether the record passes its system's rule object (Custom QR has none). */
export function pharmacyPasses(pharmacy: PharmacySelection): boolean {
  const schema = pharmacySchemas[pharmacy.currentSelection]
  return schema ? schema.safeParse(pharmacy.settings).success : true
}

/** The full check, with the messages written into `errors` (emptied first). */
export function checkPharmacy(pharmacy: PharmacySelection, errors: ErrorMap): boolean {
  if (pharmacy.currentSelection === 'CustomQR') {
    for (const key of Object.keys(errors)) delete errors[key]
    const marked = duplicatePositions(pharmacy.settings as CustomQRPharmacySettings)
    Object.assign(errors, marked)
    return Object.keys(marked).length === 0
  }
  const schema = pharmacySchemas[pharmacy.currentSelection]
  return schema ? validateWithSchema(schema, pharmacy.settings, errors) : true
}

const sharesDatabase = (id: string) => id === 'Liberty' || id === 'Pioneer' || id === 'Database'

/**
 * The pharmacy section for another system: that system's defaults, except that a
 * SQL Server connection carries over among the three systems that use one.
 */
export function pharmacyForSystem(previous: PharmacySelection, next: SoftwareId): PharmacySelection {
  const settings = defaultPharmacySettings[next]() as Record<string, unknown>
  const database = (previous.settings as { database?: DbConfig }).database
  if (sharesDatabase(next) && database !== null && typeof database === 'object') settings.database = database
  return { currentSelection: next, settings } as PharmacySelection
}
