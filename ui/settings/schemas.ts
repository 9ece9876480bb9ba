// Validation rules of every settings record, with the messages the forms show.
// Rules check values only; they never write a parsed value back (stored texts keep their blanks).
import { z } from 'zod'
import { customQRPositionFields, tableMappingFields, type CustomQRPharmacySettings } from './model'

const required = (message: string) => z.string().min(1, message)
const absoluteUrl = z.string().refine((text) => URL.canParse(text.trim()), 'Must be a valid URL')
const port = z.number().int().min(1).max(65535)

export const dbConfigSchema = z.object({
  host: required('Host is required'),
  port: port.optional(),
  instance: z.string().optional(),
  database: required('Database name is required'),
  username: required('Username is required'),
  password: required('Password is required'),
})

export const sftpConfigSchema = z.object({
  serverHost: required('Server host is required'),
  port,
  username: required('Username is required'),
  password: required('Password is required'),
})

// The key travels in a header of every courier request, so never over plain http.
const secureUrl = absoluteUrl.refine(
  (text) => !URL.canParse(text.trim()) || new URL(text.trim()).protocol === 'https:',
  'Must be a secure address starting with https://',
)

export const courierSchema = z.object({ apiUrl: secureUrl, apiKey: required('API Key is required') })

export const locationSchema = z.object({
  company: z.string().optional(),
  address1: required('Address is required'),
  suite: z.string().optional(),
  city: required('City is required'),
  state: required('State is required'),
  zipCode: required('Zip Code is required'),
  contact: required('Contact is required'),
  phoneNumber: required('Phone Number is required'),
})

export const printerSchema = z.object({
  selectedPrinter: z.string({ error: 'You must select a printer' }),
  includeDescription: z.boolean().optional(),
  includeSpecialInstructions: z.boolean().optional(),
})

export const libertySettingsSchema = z.object({
  database: dbConfigSchema,
  searchOption: z.enum(['RX', 'BZQ']),
  verboseLogging: z.boolean(),
})

export const pioneerSettingsSchema = z.object({
  database: dbConfigSchema,
  searchOption: z.enum(['ShippingView', 'DeliveryView']),
  verboseLogging: z.boolean(),
})

const tableMappingSchema = z.object(Object.fromEntries(tableMappingFields.map((field) => [field, z.string()])))

export const databaseSettingsSchema = z.object({
  database: dbConfigSchema,
  selectedSearchTable: tableMappingSchema,
  selectedInsertTable: tableMappingSchema,
  availableTables: z.array(z.object({ tableName: z.string(), columns: z.array(z.string()) })).optional(),
  firstNameRequired: z.boolean(),
  lastNameRequired: z.boolean(),
  verboseLogging: z.boolean(),
})

export const pioneerApiSettingsSchema = z.object({
  apiUrl: absoluteUrl,
  sharedKey: required('Shared Key is required'),
  apiUser: required('API User is required'),
  apiKey: z.string().optional(),
  verboseLogging: z.boolean(),
})

export const scriptProSettingsSchema = z.object({
  server: sftpConfigSchema,
  verboseLogging: z.boolean(),
  folderPath: required('Folder path is required'),
})

// A refine, not .int(): .int() ends the checks, and 0.5 must also fail "at least 1 day".
export const locationDefaultsSchema = z.object({
  defaultPriceLevelId: z.string(),
  defaultPriceLevelString: z.string(),
  refreshRate: z.number().min(0.1, 'Refresh rate must be at least 0.1 hours'),
  deliveryHistory: z
    .number()
    .refine(Number.isInteger, 'Must be a whole number')
    .min(1, 'Must be at least 1 day')
    .max(30, 'Cannot exceed 30 days'),
})

export const primeRXSettingsSchema = z.object({
  primeImportPath: required('Import path is required'),
  primeExportPath: required('Export path is required'),
  createNewLine: z.boolean().optional(),
  verboseLogging: z.boolean(),
  locationDefaults: locationDefaultsSchema,
})

export const computerRXSettingsSchema = z.object({
  computerImportExportPath: required('Import/export path is required'),
  computerSystemDataPath: required('System data path is required'),
  verboseLogging: z.boolean(),
  locationDefaults: locationDefaultsSchema,
})

/** One message per failing field, nested like the record. */
export type ErrorMap = { [key: string]: string | ErrorMap }

const isMap = (value: unknown): value is ErrorMap =>
  value !== null && typeof value === 'object' && !Array.isArray(value)

function clearMessages(errors: ErrorMap): void {
  for (const key of Object.keys(errors)) {
    const value = errors[key]
    if (isMap(value)) clearMessages(value)
    else delete errors[key]
  }
}

/** Checks the value and rewrites the caller's error map in place; nested objects survive as empty ones. */
export function validateWithSchema(schema: z.ZodType, value: unknown, errors: ErrorMap): boolean {
  const result = schema.safeParse(value)
  clearMessages(errors)
  if (result.success) return true
  for (const issue of result.error.issues) {
    const path = issue.path.map(String)
    if (path.length === 0) continue
    let node = errors
    for (const key of path.slice(0, -1)) {
      const next = node[key]
      node = isMap(next) ? next : (node[key] = {})
    }
    node[path[path.length - 1]] = issue.message
  }
  return false
}

/** Fields of a Custom QR record that share a position with another field; positions below 1 are not compared. */
export function duplicatePositions(settings: CustomQRPharmacySettings): Partial<Record<string, string>> {
  const marked: Record<string, string> = {}
  const firstUser = new Map<number, string>()
  for (const field of customQRPositionFields) {
    const position = settings[field]
    if (typeof position !== 'number' || !(position >= 1)) continue
    const earlier = firstUser.get(position)
    if (earlier === undefined) {
      firstUser.set(position, field)
    } else {
      marked[field] = 'Duplicate position'
      marked[earlier] = 'Duplicate position'
    }
  }
  return marked
}
