// The page's one settings object: its sections, the record of each pharmacy
// system, and fresh defaults (never shared between two settings objects).
import type { SoftwareId } from './software'

export type DbConfig = {
  host: string
  port?: number
  instance?: string
  database: string
  username: string
  password: string
}

export type SFTPConfig = { serverHost: string; port: number; username: string; password: string }

export const tableMappingFields = [
  'tableName',
  'primarySearch',
  'secondarySearch',
  'firstName',
  'lastName',
  'addressOne',
  'addressTwo',
  'addressThree',
  'city',
  'state',
  'zipcode',
  'areaCode',
  'phoneNumber',
  'email',
  'company',
  'instructions',
  'descriptions',
  'isSignatureRequired',
  'needsRefrigeration',
  'referenceNumber',
  'trackingNumber',
] as const
export type TableMapping = Record<(typeof tableMappingFields)[number], string>

export type AvailableTable = { tableName: string; columns: string[] }

export type StoredLocationDefaults = {
  defaultPriceLevelId: string
  defaultPriceLevelString: string
  refreshRate: number
  deliveryHistory: number
}

export type LibertyPharmacySettings = { database: DbConfig; searchOption: 'RX' | 'BZQ'; verboseLogging: boolean }
export type PioneerPharmacySettings = {
  database: DbConfig
  searchOption: 'ShippingView' | 'DeliveryView'
  verboseLogging: boolean
}
export type DatabasePharmacySettings = {
  database: DbConfig
  selectedSearchTable: TableMapping
  selectedInsertTable: TableMapping
  availableTables?: AvailableTable[]
  firstNameRequired: boolean
  lastNameRequired: boolean
  verboseLogging: boolean
}
export type PioneerApiPharmacySettings = {
  apiUrl: string
  sharedKey: string
  apiUser: string
  apiKey?: string
  verboseLogging: boolean
}
export type ScriptProDatabaseSettings = { server: SFTPConfig; verboseLogging: boolean; folderPath: string }

export const customQRPositionFields = [
  'firstNamePosition',
  'lastNamePosition',
  'fullNamePosition',
  'phonePosition',
  'emailPosition',
  'addressOnePosition',
  'addressTwoPosition',
  'cityPosition',
  'statePosition',
  'zipCodePosition',
  'companyPosition',
  'uniqueIdentifierPosition',
] as const
export type CustomQRPositionField = (typeof customQRPositionFields)[number]
export type CustomQRPharmacySettings = {
  delimiterSelect: string
  verboseLogging: boolean
} & Partial<Record<CustomQRPositionField, number>>

export type PrimeRXPharmacySettings = {
  primeImportPath: string
  primeExportPath: string
  createNewLine?: boolean
  verboseLogging: boolean
  locationDefaults: StoredLocationDefaults
}
export type ComputerRXPharmacySettings = {
  computerImportExportPath: string
  computerSystemDataPath: string
  verboseLogging: boolean
  locationDefaults: StoredLocationDefaults
}

export type PharmacySettingsById = {
  Liberty: LibertyPharmacySettings
  Pioneer: PioneerPharmacySettings
  Database: DatabasePharmacySettings
  PioneerApi: PioneerApiPharmacySettings
  ScriptPro: ScriptProDatabaseSettings
  CustomQR: CustomQRPharmacySettings
  PrimeRX: PrimeRXPharmacySettings
  ComputerRX: ComputerRXPharmacySettings
}

/** The selected system and its record; the record always belongs to that system. */
export type PharmacySelection = {
  [K in SoftwareId]: { currentSelection: K; settings: PharmacySettingsById[K] }
}[SoftwareId]

/** The record with its system's type when `id` is the one selected; else undefined. */
export const settingsWhenSelected = <K extends SoftwareId>(
  pharmacy: PharmacySelection,
  id: K,
): PharmacySettingsById[K] | undefined =>
  pharmacy.currentSelection === id ? (pharmacy.settings as PharmacySettingsById[K]) : undefined

export type CourierSettings = { apiUrl: string; apiKey: string }

export type StoredLocation = {
  address1: string
  company?: string
  suite?: string
  city: string
  state: string
  zipCode: string
  contact: string
  phoneNumber: string
}

export type PrinterSettings = {
  selectedPrinter: string
  includeDescription?: boolean
  includeSpecialInstructions?: boolean
}

export type ServiceDefaults = { defaultService: unknown }

export type StoredSettings = {
  pharmacy: PharmacySelection
  courier: CourierSettings
  location: StoredLocation
  printer: PrinterSettings
  defaults?: ServiceDefaults
}

export const defaultDbConfig = (): DbConfig => ({
  host: '',
  port: 1433,
  instance: '',
  database: '',
  username: '',
  password: '',
})

export const defaultSftpConfig = (): SFTPConfig => ({ serverHost: '', port: 0, username: '', password: '' })

export const defaultLocationDefaults = (): StoredLocationDefaults => ({
  defaultPriceLevelId: '',
  defaultPriceLevelString: '',
  refreshRate: 1,
  deliveryHistory: 7,
})

export const emptyTableMapping = (): TableMapping =>
  Object.fromEntries(tableMappingFields.map((field) => [field, ''])) as TableMapping

export const defaultLibertySettings = (): LibertyPharmacySettings => ({
  database: defaultDbConfig(),
  searchOption: 'RX',
  verboseLogging: false,
})

export const defaultPioneerSettings = (): PioneerPharmacySettings => ({
  database: defaultDbConfig(),
  searchOption: 'ShippingView',
  verboseLogging: false,
})

export const defaultDatabaseSettings = (): DatabasePharmacySettings => ({
  database: defaultDbConfig(),
  selectedSearchTable: emptyTableMapping(),
  selectedInsertTable: emptyTableMapping(),
  availableTables: [],
  firstNameRequired: true,
  lastNameRequired: true,
  verboseLogging: false,
})

export const defaultPioneerApiSettings = (): PioneerApiPharmacySettings => ({
  apiUrl: '',
  sharedKey: '',
  apiUser: '',
  apiKey: '',
  verboseLogging: false,
})

export const defaultScriptProSettings = (): ScriptProDatabaseSettings => ({
  server: defaultSftpConfig(),
  verboseLogging: false,
  folderPath: '',
})

export const defaultCustomQRSettings = (): CustomQRPharmacySettings => ({ delimiterSelect: '3', verboseLogging: false })

export const defaultPrimeRXSettings = (): PrimeRXPharmacySettings => ({
  primeImportPath: '',
  primeExportPath: '',
  createNewLine: false,
  verboseLogging: false,
  locationDefaults: defaultLocationDefaults(),
})

export const defaultComputerRXSettings = (): ComputerRXPharmacySettings => ({
  computerImportExportPath: '',
  computerSystemDataPath: '',
  verboseLogging: false,
  locationDefaults: defaultLocationDefaults(),
})

export const defaultPharmacySettings: { [K in SoftwareId]: () => PharmacySettingsById[K] } = {
  Liberty: defaultLibertySettings,
  Pioneer: defaultPioneerSettings,
  Database: defaultDatabaseSettings,
  PioneerApi: defaultPioneerApiSettings,
  ScriptPro: defaultScriptProSettings,
  CustomQR: defaultCustomQRSettings,
  PrimeRX: defaultPrimeRXSettings,
  ComputerRX: defaultComputerRXSettings,
}

export const defaultSettings = (): StoredSettings => ({
  pharmacy: { currentSelection: 'Liberty', settings: defaultLibertySettings() },
  courier: { apiUrl: '', apiKey: '' },
  location: { address1: '', company: '', suite: '', city: '', state: '', zipCode: '', contact: '', phoneNumber: '' },
  printer: { selectedPrinter: '', includeDescription: false, includeSpecialInstructions: false },
})
