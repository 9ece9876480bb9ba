// The predecessor programs' settings records mapped onto fresh settings. The
// credentials they kept in the system's store are left empty: legacy-settings.ts reads them.
import {
  customQRPositionFields,
  defaultSettings,
  type CustomQRPharmacySettings,
  type CustomQRPositionField,
  type DbConfig,
  type PharmacySelection,
  type StoredLocation,
  type StoredLocationDefaults,
  type StoredSettings,
  type TableMapping,
} from '../../settings/model'
import type { OldCustomDbMapping, OldLumoTraySettings, OldQRFields, OldSettings } from '../../shell/command-records'
import { sqlIdentifier } from '../../adapters/sql-text'

export type LegacySoftwareName =
  'Liberty' | 'Pioneer' | 'CustomQR' | 'Database' | 'PioneerApi' | 'ScriptPro' | 'Unknown'
export type LegacyTraySoftwareName = 'ComputerRX' | 'PrimeRX' | 'Unknown'

const desktopSystems: Record<number, LegacySoftwareName> = {
  1: 'Liberty',
  2: 'Pioneer',
  3: 'CustomQR',
  4: 'Database',
  5: 'PioneerApi',
  6: 'ScriptPro',
}

export const legacySoftwareName = (settings: OldSettings): LegacySoftwareName =>
  desktopSystems[settings.pharmacySoftware.default] ?? 'Unknown'

export const isKnownLegacySoftware = (system: string): system is Exclude<LegacySoftwareName, 'Unknown'> =>
  (Object.values(desktopSystems) as string[]).includes(system)

export function legacyTraySoftwareName(settings: OldLumoTraySettings): LegacyTraySoftwareName {
  if (settings.softwareType === '1') return 'ComputerRX'
  if (settings.softwareType === '2') return 'PrimeRX'
  return 'Unknown'
}

// The two systems whose record held a search code, and the option each code means;
// a missing code gives the predecessor's own default, not today's.
const legacySearches = {
  Liberty: { block: (settings: OldSettings) => settings.liberty, byCode2: 'RX', otherwise: 'BZQ' },
  Pioneer: { block: (settings: OldSettings) => settings.pioneer, byCode2: 'ShippingView', otherwise: 'DeliveryView' },
}

function legacySearchOption(system: keyof typeof legacySearches, settings: OldSettings): string {
  const search = legacySearches[system]
  return search.block(settings)?.search === '2' ? search.byCode2 : search.otherwise
}

// Leading digits of the text, as the predecessor wrote its numbers; NaN when there are none.
const integerOf = (text: string | null | undefined): number => (text == null ? NaN : parseInt(text, 10))

type LegacyLocation = Pick<
  OldSettings['loc'],
  'company' | 'address' | 'suite' | 'city' | 'state' | 'zip' | 'contact' | 'phone'
>

const mapLocation = (loc: LegacyLocation): StoredLocation => ({
  company: loc.company,
  address1: loc.address,
  suite: loc.suite,
  city: loc.city,
  state: loc.state,
  zipCode: loc.zip,
  contact: loc.contact,
  phoneNumber: loc.phone,
})

const tableColumns: Array<[Exclude<keyof TableMapping, 'tableName'>, keyof OldCustomDbMapping]> = [
  ['primarySearch', 'primarySearch'],
  ['secondarySearch', 'secondarySearch'],
  ['firstName', 'firstNameColumn'],
  ['lastName', 'lastNameColumn'],
  ['addressOne', 'addressColumn1'],
  ['addressTwo', 'addressColumn2'],
  ['addressThree', 'addressColumn3'],
  ['city', 'cityColumn'],
  ['state', 'stateColumn'],
  ['zipcode', 'zipColumn'],
  ['areaCode', 'areaCodeColumn'],
  ['phoneNumber', 'phoneNumberColumn'],
  ['email', 'emailColumn'],
  ['company', 'companyColumn'],
  ['instructions', 'instructionsColumn'],
  ['descriptions', 'descriptionsColumn'],
  ['isSignatureRequired', 'signatureRequiredColumn'],
  ['needsRefrigeration', 'needsRefrigerationColumn'],
  ['referenceNumber', 'referenceColumn'],
  ['trackingNumber', 'trackingNumberColumn'],
]

function mapTable(mapping: OldCustomDbMapping | null, table: 'table' | 'insertTable'): TableMapping {
  const columns = tableColumns.map(([key, legacyKey]) => [
    key,
    (mapping?.[legacyKey] as string | null | undefined) ?? '',
  ])
  return { tableName: storedTableName(mapping?.[table]), ...Object.fromEntries(columns) } as TableMapping
}

// Stored as the setup page lists it, so the imported table is found again in the list.
function storedTableName(table: { scheme: string; table: string } | null | undefined): string {
  if (!table?.table) return ''
  return table.scheme ? sqlIdentifier(table.scheme, table.table) : table.table
}

const qrPositions: Record<CustomQRPositionField, keyof OldQRFields> = {
  firstNamePosition: 'first_name_pos',
  lastNamePosition: 'last_name_pos',
  fullNamePosition: 'full_name_pos',
  phonePosition: 'phone_pos',
  emailPosition: 'email_pos',
  addressOnePosition: 'addr1_pos',
  addressTwoPosition: 'addr2_pos',
  cityPosition: 'city_pos',
  statePosition: 'state_pos',
  zipCodePosition: 'zip_pos',
  companyPosition: 'company_pos',
  uniqueIdentifierPosition: 'identifier_pos',
}

function mapCustomQR(fields: OldQRFields): CustomQRPharmacySettings {
  const settings: CustomQRPharmacySettings = { delimiterSelect: fields.qrDelimiter ?? '3', verboseLogging: true }
  for (const field of customQRPositionFields) {
    const position = integerOf(fields[qrPositions[field]])
    if (!Number.isNaN(position)) settings[field] = position
  }
  return settings
}

const sqlMessage = (system: string) => `Invalid DB config for ${system} import — expected SQL config`

function sqlDatabase(settings: OldSettings, system: string): DbConfig {
  const db = settings.db
  if (!db || !('host' in db)) throw new Error(sqlMessage(system))
  return {
    // The backend's SQL Server commands need a text here.
    instance: db.instance ?? '',
    host: db.host,
    // A port without digits stays NaN, so the wizard's port check asks for it.
    port: integerOf(db.port),
    username: db.user,
    database: db.database,
    password: '',
  }
}

function mapPharmacy(system: Exclude<LegacySoftwareName, 'Unknown'>, settings: OldSettings): PharmacySelection {
  switch (system) {
    case 'Liberty':
    case 'Pioneer': {
      const database = sqlDatabase(settings, system)
      return {
        currentSelection: system,
        settings: { searchOption: legacySearchOption(system, settings), verboseLogging: false, database },
      } as PharmacySelection
    }
    case 'Database': {
      const mapping = settings.customDbMapping
      const database = sqlDatabase(settings, 'Database')
      return {
        currentSelection: 'Database',
        settings: {
          selectedSearchTable: mapTable(mapping, 'table'),
          selectedInsertTable: mapTable(mapping, 'insertTable'),
          firstNameRequired: settings.nameReq?.firstNameCheck ?? true,
          lastNameRequired: settings.nameReq?.lastNameCheck ?? true,
          verboseLogging: false,
          database,
        },
      }
    }
    case 'PioneerApi': {
      const api = settings.pioneerApiSettings
      if (api === null) throw new Error('Missing Pioneer API legacy settings for import.')
      return {
        currentSelection: 'PioneerApi',
        // The shared key is never carried over: the user types it in the wizard.
        settings: {
          apiUrl: api.apiUrl ?? '',
          apiUser: api.apiUser ?? '',
          sharedKey: '',
          verboseLogging: api.verboseLogging ?? false,
        },
      }
    }
    case 'ScriptPro': {
      const db = settings.db
      if (!db || !('folder' in db)) {
        throw new Error('Invalid DB config for ScriptPro import — expected folder-based config')
      }
      return {
        currentSelection: 'ScriptPro',
        settings: {
          server: { serverHost: db.server, username: db.user, password: '', port: integerOf(db.port) },
          verboseLogging: db.verboseLogging,
          folderPath: db.folder,
        },
      }
    }
    case 'CustomQR': {
      const fields = settings.qr?.default
      if (fields == null) throw new Error('Missing CustomQR legacy settings for import.')
      return { currentSelection: 'CustomQR', settings: mapCustomQR(fields) }
    }
  }
}

/** The desktop record as settings; a record that cannot be mapped throws. */
export function legacySettingsOf(
  system: Exclude<LegacySoftwareName, 'Unknown'>,
  settings: OldSettings,
): StoredSettings {
  const next = defaultSettings()
  next.pharmacy = mapPharmacy(system, settings)
  next.location = mapLocation(settings.loc)
  next.courier = { apiUrl: settings.api.url, apiKey: '' }
  next.printer = {
    selectedPrinter: settings.loc.printer ?? '',
    includeDescription: settings.loc.printDescription,
    includeSpecialInstructions: settings.loc.printSpecial,
  }
  if (settings.priceLevelDefault !== null) next.defaults = { defaultService: settings.priceLevelDefault.default ?? '' }
  return next
}

function trayLocationDefaults(defaults: OldLumoTraySettings['defaults']): StoredLocationDefaults {
  return {
    defaultPriceLevelId: defaults?.price ?? '',
    defaultPriceLevelString: defaults?.text ?? '',
    refreshRate: defaults?.CompRxCron ?? 1,
    deliveryHistory: defaults?.daysCheck ?? 7,
  }
}

function mapTrayPharmacy(settings: OldLumoTraySettings): PharmacySelection {
  const locationDefaults = trayLocationDefaults(settings.defaults)
  switch (legacyTraySoftwareName(settings)) {
    case 'ComputerRX':
      return {
        currentSelection: 'ComputerRX',
        settings: {
          computerImportExportPath: settings.filePath,
          computerSystemDataPath: settings.systemFilePath,
          verboseLogging: false,
          locationDefaults,
        },
      }
    case 'PrimeRX':
      return {
        currentSelection: 'PrimeRX',
        settings: {
          primeImportPath: settings.primeImportFilePath,
          primeExportPath: settings.primeExportFilePath,
          createNewLine: settings.newLine,
          verboseLogging: false,
          locationDefaults,
        },
      }
    case 'Unknown':
      throw new Error('Invalid Pharmacy to try to import.')
  }
}

/** The tray record as settings; a record of an unknown system throws. */
export function legacyTraySettingsOf(settings: OldLumoTraySettings): StoredSettings {
  const next = defaultSettings()
  next.pharmacy = mapTrayPharmacy(settings)
  // The tray's own token is not the courier key; the desktop program's credential is.
  next.courier = { apiUrl: settings.apiUrl, apiKey: '' }
  if (settings.location !== null) next.location = mapLocation(settings.location)
  if (settings.printer !== null) {
    next.printer = {
      selectedPrinter: settings.printer.printer,
      includeDescription: false,
      includeSpecialInstructions: false,
    }
  }
  return next
}
