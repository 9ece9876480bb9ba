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
import { isSoftwareId, type SoftwareId } from '../../settings/software'

type SystemRules = {
  /** The rule object of the quick check; Custom QR has none. */
  schema: ZodType | null
  /** The full check, with the messages written into `errors` (emptied first). */
  check: (settings: PharmacySelection['settings'], errors: ErrorMap) => boolean
  /** Whether a SQL Server connection carries over when the user switches to this system. */
  takesDatabase: boolean
}

const bySchema = (schema: ZodType, takesDatabase = false): SystemRules => ({
  schema,
  check: (settings, errors) => validateWithSchema(schema, settings, errors),
  takesDatabase,
})

function checkPositions(settings: PharmacySelection['settings'], errors: ErrorMap): boolean {
  for (const key of Object.keys(errors)) delete errors[key]
  const marked = duplicatePositions(settings as CustomQRPharmacySettings)
  Object.assign(errors, marked)
  return Object.keys(marked).length === 0
}

const systemRules: Record<SoftwareId, SystemRules> = {
  Liberty: bySchema(libertySettingsSchema, true),
  Pioneer: bySchema(pioneerSettingsSchema, true),
  Database: bySchema(databaseSettingsSchema, true),
  PioneerApi: bySchema(pioneerApiSettingsSchema),
  ScriptPro: bySchema(scriptProSettingsSchema),
  CustomQR: { schema: null, check: checkPositions, takesDatabase: false },
  PrimeRX: bySchema(primeRXSettingsSchema),
  ComputerRX: bySchema(computerRXSettingsSchema),
}

// A selection that no release knows passes, as it has no rule to fail.
const rulesOf = (id: string): SystemRules | undefined => (isSoftwareId(id) ? systemRules[id] : undefined)

/** The quick check: whether the record passes its system's rule object. */
export function pharmacyPasses(pharmacy: PharmacySelection): boolean {
  const schema = rulesOf(pharmacy.currentSelection)?.schema
  return schema ? schema.safeParse(pharmacy.settings).success : true
}

/** The full check, with the messages written into `errors` (emptied first). */
export function checkPharmacy(pharmacy: PharmacySelection, errors: ErrorMap): boolean {
  const rules = rulesOf(pharmacy.currentSelection)
  return rules ? rules.check(pharmacy.settings, errors) : true
}

/**
 * The pharmacy section for another system: that system's defaults, except that a
 * SQL Server connection carries over among the three systems that use one.
 */
export function pharmacyForSystem(previous: PharmacySelection, next: SoftwareId): PharmacySelection {
  const settings = defaultPharmacySettings[next]() as Record<string, unknown>
  const database = (previous.settings as { database?: DbConfig }).database
  if (systemRules[next].takesDatabase && database !== null && typeof database === 'object') settings.database = database
  return { currentSelection: next, settings } as PharmacySelection
}
