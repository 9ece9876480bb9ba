// Records of the predecessor's settings, as its desktop program and its tray program
// stored them, with the settings each maps to.
import type { PharmacySelection, StoredSettings } from '../../../settings/model'
import { defaultSettings } from '../../../settings/model'
import type { OldLumoTraySettings, OldSettings } from '../../../shell/command-records'

export const sqlDb = { host: 'rx-sql', port: '1433', instance: 'RX', database: 'pharmacy', user: 'sa' }
export const folderDb = { server: 'sftp.rx', port: '22', user: 'rxuser', folder: '/drop', verboseLogging: true }
export const qrFields = {
  qrDelimiter: null,
  first_name_pos: '1',
  last_name_pos: '2',
  full_name_pos: null,
  phone_pos: '4',
  email_pos: '',
  addr1_pos: '5',
  addr2_pos: null,
  city_pos: '6',
  state_pos: '7',
  zip_pos: '8',
  company_pos: null,
  identifier_pos: '9',
}

export function desktop(code: number, overrides: Partial<OldSettings> = {}): OldSettings {
  return {
    pharmacySoftware: { default: code },
    db: null,
    api: { url: 'https://courier.legacy.test' },
    loc: {
      company: 'Main St Rx',
      address: '1 Main St',
      suite: '4',
      city: 'Springfield',
      zip: '62701',
      state: 'IL',
      phone: '555-0100',
      contact: 'Ann',
      printer: 'Zebra',
      printerOption: '1',
      printDescription: true,
      printSpecial: false,
      printFlip: true,
      printerType: 'thermal',
      labelSize: '4x6',
      printerProgLang: 'ZPL',
    },
    liberty: null,
    pioneer: null,
    customDbMapping: null,
    pioneerApiSettings: null,
    priceLevelDefault: null,
    nameReq: null,
    qr: null,
    ...overrides,
  }
}

const database = (port: number, password = '') => ({
  instance: 'RX',
  host: 'rx-sql',
  port,
  username: 'sa',
  database: 'pharmacy',
  password,
})
const tableOf = (tableName: string, columns: Record<string, string> = {}) => ({
  tableName,
  primarySearch: '',
  secondarySearch: '',
  firstName: '',
  lastName: '',
  addressOne: '',
  addressTwo: '',
  addressThree: '',
  city: '',
  state: '',
  zipcode: '',
  areaCode: '',
  phoneNumber: '',
  email: '',
  company: '',
  instructions: '',
  descriptions: '',
  isSignatureRequired: '',
  needsRefrigeration: '',
  referenceNumber: '',
  trackingNumber: '',
  ...columns,
})

/** Desktop records of each system and the pharmacy selection each maps to (no credentials yet). */
export const desktopCases: Array<[string, OldSettings, PharmacySelection]> = [
  [
    'Liberty with no search section',
    desktop(1, { db: sqlDb }),
    {
      currentSelection: 'Liberty',
      settings: { searchOption: 'BZQ', verboseLogging: false, database: database(1433) },
    },
  ],
  [
    'Liberty with search "2" and a port with letters after it',
    desktop(1, { db: { ...sqlDb, port: '1533abc' }, liberty: { search: '2' } }),
    {
      currentSelection: 'Liberty',
      settings: { searchOption: 'RX', verboseLogging: false, database: database(1533) },
    },
  ],
  [
    'Pioneer with search "2"',
    desktop(2, { db: sqlDb, pioneer: { search: '2' } }),
    {
      currentSelection: 'Pioneer',
      settings: { searchOption: 'ShippingView', verboseLogging: false, database: database(1433) },
    },
  ],
  [
    'Pioneer with another search code',
    desktop(2, { db: sqlDb, pioneer: { search: '1' } }),
    {
      currentSelection: 'Pioneer',
      settings: { searchOption: 'DeliveryView', verboseLogging: false, database: database(1433) },
    },
  ],
  [
    'CustomQR: delimiter "3" when missing, positions by their leading number',
    desktop(3, { qr: { default: qrFields } }),
    {
      currentSelection: 'CustomQR',
      settings: {
        delimiterSelect: '3',
        verboseLogging: true,
        firstNamePosition: 1,
        lastNamePosition: 2,
        phonePosition: 4,
        addressOnePosition: 5,
        cityPosition: 6,
        statePosition: 7,
        zipCodePosition: 8,
        uniqueIdentifierPosition: 9,
      },
    },
  ],
  [
    'Database without mapping or name rules',
    desktop(4, { db: sqlDb }),
    {
      currentSelection: 'Database',
      settings: {
        selectedSearchTable: tableOf(''),
        selectedInsertTable: tableOf(''),
        firstNameRequired: true,
        lastNameRequired: true,
        verboseLogging: false,
        database: database(1433),
      },
    },
  ],
  [
    'Database with both tables mapped',
    desktop(4, {
      db: sqlDb,
      nameReq: { firstNameCheck: false, lastNameCheck: true },
      customDbMapping: {
        table: { scheme: 'dbo', table: 'Patients' },
        insertTable: { scheme: 'sales', table: 'Ship]ments' },
        primarySearch: 'RxNo',
        secondarySearch: null,
        firstNameColumn: 'First',
        lastNameColumn: 'Last',
        addressColumn1: 'Addr',
        addressColumn2: null,
        addressColumn3: null,
        cityColumn: 'City',
        stateColumn: 'St',
        zipColumn: 'Zip',
        phoneNumberColumn: 'Phone',
        areaCodeColumn: 'Area',
        emailColumn: null,
        companyColumn: null,
        instructionsColumn: null,
        descriptionsColumn: null,
        signatureRequiredColumn: 'Sig',
        needsRefrigerationColumn: 'Cold',
        referenceColumn: 'Ref',
        trackingNumberColumn: 'Track',
      },
    }),
    {
      currentSelection: 'Database',
      settings: (() => {
        const columns = {
          primarySearch: 'RxNo',
          firstName: 'First',
          lastName: 'Last',
          addressOne: 'Addr',
          city: 'City',
          state: 'St',
          zipcode: 'Zip',
          phoneNumber: 'Phone',
          areaCode: 'Area',
          isSignatureRequired: 'Sig',
          needsRefrigeration: 'Cold',
          referenceNumber: 'Ref',
          trackingNumber: 'Track',
        }
        return {
          selectedSearchTable: tableOf('[dbo].[Patients]', columns),
          selectedInsertTable: tableOf('[sales].[Ship]]ments]', columns),
          firstNameRequired: false,
          lastNameRequired: true,
          verboseLogging: false,
          database: database(1433),
        }
      })(),
    },
  ],
  [
    'PioneerApi, whose shared key the user types',
    desktop(5, {
      pioneerApiSettings: { apiUrl: 'https://pioneer.test', apiUser: 'rxuser', verboseLogging: true },
    }),
    {
      currentSelection: 'PioneerApi',
      settings: { apiUrl: 'https://pioneer.test', apiUser: 'rxuser', sharedKey: '', verboseLogging: true },
    },
  ],
  [
    'ScriptPro, whose SFTP password the user types',
    desktop(6, { db: folderDb }),
    {
      currentSelection: 'ScriptPro',
      settings: {
        server: { serverHost: 'sftp.rx', username: 'rxuser', password: '', port: 22 },
        verboseLogging: true,
        folderPath: '/drop',
      },
    },
  ],
]

const expectedSql = (system: string) => `Invalid DB config for ${system} import — expected SQL config`

/** Desktop records that cannot be mapped, and what the mapping says. */
export const unmappableDesktop: Array<[string, OldSettings, string]> = [
  ['Liberty with a folder db', desktop(1, { db: folderDb }), expectedSql('Liberty')],
  ['Liberty without db', desktop(1), expectedSql('Liberty')],
  ['Pioneer with a folder db', desktop(2, { db: folderDb }), expectedSql('Pioneer')],
  ['Database with a folder db', desktop(4, { db: folderDb }), expectedSql('Database')],
  ['PioneerApi without its section', desktop(5), 'Missing Pioneer API legacy settings for import.'],
  [
    'ScriptPro with a SQL db',
    desktop(6, { db: sqlDb }),
    'Invalid DB config for ScriptPro import — expected folder-based config',
  ],
  ['CustomQR without qr', desktop(3), 'Missing CustomQR legacy settings for import.'],
  [
    'CustomQR without its fields',
    desktop(3, { qr: { default: null as never } }),
    'Missing CustomQR legacy settings for import.',
  ],
]

export function tray(softwareType: string, overrides: Partial<OldLumoTraySettings> = {}): OldLumoTraySettings {
  return {
    softwareType,
    filePath: '/crx/io',
    systemFilePath: '/crx/data',
    primeImportFilePath: '/prime/in',
    primeExportFilePath: '/prime/out',
    apiUrl: 'https://courier.tray.test',
    apiToken: 'tray-token',
    newLine: true,
    defaults: { price: 'PL-1', CompRxCron: 15, daysCheck: 3, text: 'Same Day' },
    location: {
      company: 'Tray Rx',
      address: '9 Elm',
      suite: '',
      city: 'Dayton',
      state: 'OH',
      zip: '45402',
      contact: 'Bo',
      phone: '555-0199',
    },
    printer: { printerType: 'thermal', printSize: '4x6', printer: 'Label_Printer' },
    ...overrides,
  }
}
const fromDefaults = {
  defaultPriceLevelId: 'PL-1',
  defaultPriceLevelString: 'Same Day',
  refreshRate: 15,
  deliveryHistory: 3,
}
const trayLocation = {
  company: 'Tray Rx',
  address1: '9 Elm',
  suite: '',
  city: 'Dayton',
  state: 'OH',
  zipCode: '45402',
  contact: 'Bo',
  phoneNumber: '555-0199',
}
const trayPrinter = { selectedPrinter: 'Label_Printer', includeDescription: false, includeSpecialInstructions: false }

/** Tray records and the settings each maps to, but for the courier section. */
export const trayCases: Array<[string, OldLumoTraySettings, Omit<StoredSettings, 'courier'>]> = [
  [
    'ComputerRX',
    tray('1'),
    {
      pharmacy: {
        currentSelection: 'ComputerRX',
        settings: {
          computerImportExportPath: '/crx/io',
          computerSystemDataPath: '/crx/data',
          verboseLogging: false,
          locationDefaults: fromDefaults,
        },
      },
      location: trayLocation,
      printer: trayPrinter,
    },
  ],
  [
    'PrimeRX',
    tray('2'),
    {
      pharmacy: {
        currentSelection: 'PrimeRX',
        settings: {
          primeImportPath: '/prime/in',
          primeExportPath: '/prime/out',
          createNewLine: true,
          verboseLogging: false,
          locationDefaults: fromDefaults,
        },
      },
      location: trayLocation,
      printer: trayPrinter,
    },
  ],
  [
    'PrimeRX without defaults, location or printer',
    tray('2', { defaults: null, location: null, printer: null, newLine: false }),
    {
      pharmacy: {
        currentSelection: 'PrimeRX',
        settings: {
          primeImportPath: '/prime/in',
          primeExportPath: '/prime/out',
          createNewLine: false,
          verboseLogging: false,
          locationDefaults: {
            defaultPriceLevelId: '',
            defaultPriceLevelString: '',
            refreshRate: 1,
            deliveryHistory: 7,
          },
        },
      },
      location: defaultSettings().location,
      printer: defaultSettings().printer,
    },
  ],
  [
    'ComputerRX whose history is 0 days keeps the 0',
    tray('1', { defaults: { price: '', CompRxCron: 0, daysCheck: 0, text: '' } }),
    {
      pharmacy: {
        currentSelection: 'ComputerRX',
        settings: {
          computerImportExportPath: '/crx/io',
          computerSystemDataPath: '/crx/data',
          verboseLogging: false,
          locationDefaults: {
            defaultPriceLevelId: '',
            defaultPriceLevelString: '',
            refreshRate: 0,
            deliveryHistory: 0,
          },
        },
      },
      location: trayLocation,
      printer: trayPrinter,
    },
  ],
]

/** Tray software types of no system this version knows. */
export const unknownTrayTypes = ['', '3', ' 2']
