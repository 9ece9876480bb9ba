// The records the backend's commands take and answer, as they travel over the bridge.

/** A failure reported inside a command's envelope: the kind, then its text. */
export type ErrorRecord<Type extends string> = { type: Type; message: string }

export type PrinterError = ErrorRecord<'discovery' | 'tempFile' | 'printFailed'>
export type DbError = ErrorRecord<'connection' | 'authentication' | 'query'>
/** "notConfigured" carries no message. */
export type SettingsError =
  | ErrorRecord<'fileSystem' | 'parsing' | 'keyringAccess' | 'utf8Conversion'>
  | { type: 'notConfigured'; message?: undefined }
/** A failed TCP connection carries its own record as the message. */
export type SFTPError =
  ErrorRecord<'connection' | 'authentication'> | { type: 'tcp'; message: ErrorRecord<'connection'> }

/**
 * `dotsPerInch`: the printer's own resolution; `paper`: the size in points of the
 * paper it has loaded; `leftMargin`: where its printable area starts across that
 * paper, in points; each null where the print server names none.
 */
export type PrinterInfo = {
  name: string
  systemName: string
  isDefault: boolean
  dotsPerInch: number | null
  paper: { width: number; height: number } | null
  leftMargin: number | null
}

/** Every member must be present; the backend refuses a partial one. */
export type DbConnectionConfig = {
  host: string
  port: number
  database: string
  username: string
  password: string
  instance: string
}

export type SFTPConnectionConfig = { serverHost: string; port: number; username: string; password: string }
export type ScriptProSftpSettings = { server: SFTPConnectionConfig; verboseLogging: boolean; folderPath: string }

/** One line of the ScriptPro shipping-status file, columns in file order. */
export type ScriptProStatusRow = {
  BatchIdentifier: string
  Carrier: string
  Service: string
  TrackingNumber: string
  ShippingCharges: number
  ShipmentDate: string
  ShippedStreet: string
  ShippedCity: string
  ShippedState: string
  ShippedZip: string
}

export type PioneerRequestHeaders = { 'prx-timestamp': string; 'prx-signature': string; 'prx-api-key': string }

export type PrimeImportLocation = {
  company: string
  address1: string
  suite: string
  city: string
  state: string
  zipCode: string
  contact: string
  phoneNumber: string
}
export type PrimeImportDefaults = { defaultPriceLevelId: string; defaultPriceLevelString: string }

/** One imported row of import.csv, every value as written in the file. */
export type PrimeImportRow = {
  OrderID: string
  FirstName: string
  LastName: string
  Add1: string
  Add2: string
  City: string
  State: string
  ZipCode: string
  PhoneNum: string
  RxList: string
  RxCount: string
  Notes: string
}

type Nullable<T> = { [K in keyof T]: T[K] | null }

export type OldDatabaseConfig =
  | { host: string; port: string; instance: string; database: string; user: string }
  | { server: string; port: string; user: string; folder: string; verboseLogging: boolean }

export type OldQRFields = Nullable<{
  qrDelimiter: string
  first_name_pos: string
  last_name_pos: string
  full_name_pos: string
  phone_pos: string
  email_pos: string
  addr1_pos: string
  addr2_pos: string
  city_pos: string
  state_pos: string
  zip_pos: string
  company_pos: string
  identifier_pos: string
}>

export type OldCustomDbMapping = {
  table: { scheme: string; table: string } | null
  insertTable: { scheme: string; table: string } | null
} & Nullable<{
  primarySearch: string
  secondarySearch: string
  firstNameColumn: string
  lastNameColumn: string
  addressColumn1: string
  addressColumn2: string
  addressColumn3: string
  cityColumn: string
  stateColumn: string
  zipColumn: string
  phoneNumberColumn: string
  areaCodeColumn: string
  emailColumn: string
  companyColumn: string
  instructionsColumn: string
  descriptionsColumn: string
  signatureRequiredColumn: string
  needsRefrigerationColumn: string
  referenceColumn: string
  trackingNumberColumn: string
}>

/** The predecessor desktop application's settings record. */
export type OldSettings = {
  pharmacySoftware: { default: number }
  db: OldDatabaseConfig | null
  api: { url: string }
  loc: {
    company: string
    address: string
    suite: string
    city: string
    zip: string
    state: string
    phone: string
    contact: string
    printer: string | null
    printerOption: string
    printDescription: boolean
    printSpecial: boolean
    printFlip: boolean
    printerType: string
    labelSize: string
    printerProgLang: string
  }
  liberty: { search: string } | null
  pioneer: { search: string } | null
  customDbMapping: OldCustomDbMapping | null
  pioneerApiSettings: { apiUrl: string; apiUser: string; verboseLogging: boolean } | null
  priceLevelDefault: { default: string | null } | null
  nameReq: { firstNameCheck: boolean; lastNameCheck: boolean } | null
  qr: { default: OldQRFields } | null
}

/** The predecessor tray program's settings; `softwareType` "1" is ComputerRX, "2" PrimeRX. */
export type OldLumoTraySettings = {
  softwareType: string
  filePath: string
  systemFilePath: string
  primeImportFilePath: string
  primeExportFilePath: string
  apiUrl: string
  apiToken: string
  newLine: boolean
  defaults: { price: string; CompRxCron: number; daysCheck: number; text: string } | null
  location: {
    company: string
    address: string
    suite: string
    city: string
    state: string
    zip: string
    contact: string
    phone: string
  } | null
  printer: { printerType: string; printSize: string; printer: string } | null
}

/** Serialised in this key order; a found file may still hold no settings. */
export type LegacySettingsDetection<S> = { found: boolean; settings_path: string | null; settings: S | null }

export type LegacyImportPreview = {
  foundFile: boolean
  filePath: string
  totalLines: number
  validRows: number
  skippedMissingFields: number
  parseErrors: number
  alreadyImported: number
  wouldInsert: number
}

export type LegacyImportResult = {
  foundFile: boolean
  filePath: string
  totalLines: number
  parsedRows: number
  insertedRows: number
  skippedMissingFields: number
  skippedDuplicates: number
  parseErrors: number
}
