import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { AppSettings } from '../../settings/app-settings'
import { defaultSettings } from '../../settings/model'
import type { OldLumoTraySettings, OldSettings } from '../../shell/command-records'
import { installFakeShell, type FakeShell } from '../../shell/testing/fake-shell'
import { legacySoftwareName } from './legacy-mapping'
import { importLegacySettings, importLegacyTraySettings } from './legacy-settings'

let shell: FakeShell

const LEGACY_SECRETS: Record<string, string> = {
  'LumoCourierApp/lumo_api': 'legacy-courier-key',
  'LumoCourierApp/lumo_mssql': 'legacy-db-password',
}

// The backend answers from the Windows credential store; a missing entry is its error envelope.
function installShell(secrets: Record<string, string> = LEGACY_SECRETS) {
  shell = installFakeShell({
    commands: {
      get_legacy_password: ({ target, user }) =>
        user === 'lumo_mssql' && (target as string) in secrets
          ? { status: 'success', data: secrets[target as string] }
          : { status: 'error', error: { type: 'keyringAccess', message: 'No matching entry found in secure storage' } },
    },
  })
}

const passwordTargets = () =>
  shell.commandsCalled('get_legacy_password').map((c) => (c.args as { target: string }).target)

const sqlDb = { host: 'rx-sql', port: '1433', instance: 'RX', database: 'pharmacy', user: 'sa' }
const folderDb = { server: 'sftp.rx', port: '22', user: 'rxuser', folder: '/drop', verboseLogging: true }
const qrFields = {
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

function desktop(code: number, overrides: Partial<OldSettings> = {}): OldSettings {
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

const database = (port: number, password = 'legacy-db-password') => ({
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

beforeEach(() => {
  AppSettings.resetCurrent()
  vi.spyOn(console, 'error').mockImplementation(() => {})
})

afterEach(() => {
  shell.uninstall()
  vi.restoreAllMocks()
})

describe('importLegacySettings', () => {
  it.each([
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
  ])('%s', async (_, record, pharmacy) => {
    installShell()
    await importLegacySettings(legacySoftwareName(record), record)
    expect(AppSettings.current.pharmacy).toEqual(pharmacy)
    const sql = ['Liberty', 'Pioneer', 'Database'].includes(pharmacy.currentSelection)
    // The database password is read first, and only for the systems with one.
    expect(passwordTargets()).toEqual([...(sql ? ['LumoCourierApp/lumo_mssql'] : []), 'LumoCourierApp/lumo_api'])
  })

  it('maps the courier, location, printer and default service, dropping what is not carried over', async () => {
    installShell()
    await importLegacySettings('Liberty', desktop(1, { db: sqlDb, priceLevelDefault: { default: 'next-day' } }))
    const { pharmacy: _, ...rest } = AppSettings.current
    expect(rest).toEqual({
      courier: { apiUrl: 'https://courier.legacy.test', apiKey: 'legacy-courier-key' },
      location: {
        company: 'Main St Rx',
        address1: '1 Main St',
        suite: '4',
        city: 'Springfield',
        state: 'IL',
        zipCode: '62701',
        contact: 'Ann',
        phoneNumber: '555-0100',
      },
      printer: { selectedPrinter: 'Zebra', includeDescription: true, includeSpecialInstructions: false },
      defaults: { defaultService: 'next-day' },
    })
  })

  it.each([
    ['a default service of null', { default: null }, { defaultService: '' }],
    ['no default service section', null, undefined],
  ])('%s', async (_, priceLevelDefault, defaults) => {
    installShell()
    await importLegacySettings(
      'PioneerApi',
      desktop(5, {
        priceLevelDefault,
        pioneerApiSettings: { apiUrl: '', apiUser: '', verboseLogging: false },
      }),
    )
    expect(AppSettings.current.defaults).toEqual(defaults)
    expect('defaults' in AppSettings.current).toBe(defaults !== undefined)
  })

  it("a port and an instance that the predecessor left empty fail the wizard's check instead of vanishing", async () => {
    installShell()
    await importLegacySettings('Liberty', desktop(1, { db: { ...sqlDb, port: '', instance: undefined as never } }))
    const db = (AppSettings.current.pharmacy.settings as { database: { port: number; instance: string } }).database
    expect(db.port).toBeNaN()
    expect(db.instance).toBe('')
  })

  it('an empty CustomQR position is left out', async () => {
    installShell()
    await importLegacySettings('CustomQR', desktop(3, { qr: { default: qrFields } }))
    expect('emailPosition' in AppSettings.current.pharmacy.settings).toBe(false)
  })

  it('missing legacy credentials leave the key and password empty with one error line each', async () => {
    installShell({})
    await importLegacySettings('Pioneer', desktop(2, { db: sqlDb }))
    expect(AppSettings.current.courier.apiKey).toBe('')
    expect((AppSettings.current.pharmacy.settings as { database: { password: string } }).database.password).toBe('')
    expect(vi.mocked(console.error).mock.calls).toEqual([
      ['No matching entry found in secure storage'],
      ['No matching entry found in secure storage'],
    ])
  })

  it.each([
    [
      'Liberty with a folder db',
      desktop(1, { db: folderDb }),
      'Invalid DB config for Liberty import — expected SQL config',
    ],
    ['Liberty without db', desktop(1), 'Invalid DB config for Liberty import — expected SQL config'],
    [
      'Pioneer with a folder db',
      desktop(2, { db: folderDb }),
      'Invalid DB config for Pioneer import — expected SQL config',
    ],
    [
      'Database with a folder db',
      desktop(4, { db: folderDb }),
      'Invalid DB config for Database import — expected SQL config',
    ],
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
  ])('%s fails, reads no credential and keeps the current settings', async (_, record, message) => {
    installShell()
    const before = AppSettings.current
    await expect(importLegacySettings(legacySoftwareName(record), record)).rejects.toThrow(message)
    expect(AppSettings.current).toBe(before)
    expect(passwordTargets()).toEqual([])
  })

  it.each([0, 7])('software code %i is "Unknown" and changes nothing', async (code) => {
    installShell()
    const before = AppSettings.current
    expect(legacySoftwareName(desktop(code))).toBe('Unknown')
    await importLegacySettings('Unknown', desktop(code, { db: sqlDb }))
    expect(AppSettings.current).toBe(before)
    expect(passwordTargets()).toEqual([])
  })
})

describe('importLegacyTraySettings', () => {
  function tray(softwareType: string, overrides: Partial<OldLumoTraySettings> = {}): OldLumoTraySettings {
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

  it.each([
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
  ])('%s', async (_, record, expected) => {
    installShell()
    await importLegacyTraySettings(record)
    // The tray's own token is not the courier key; the legacy credential is.
    expect(AppSettings.current).toEqual({
      ...expected,
      courier: { apiUrl: 'https://courier.tray.test', apiKey: 'legacy-courier-key' },
    })
    expect(passwordTargets()).toEqual(['LumoCourierApp/lumo_api'])
  })

  it.each(['', '3', ' 2'])('softwareType %j fails before reading any credential', async (softwareType) => {
    installShell()
    const before = AppSettings.current
    await expect(importLegacyTraySettings(tray(softwareType))).rejects.toThrow('Invalid Pharmacy to try to import.')
    expect(AppSettings.current).toBe(before)
    expect(passwordTargets()).toEqual([])
  })
})
