import { describe, expect, it } from 'vitest'
import type { ZodType } from 'zod'
import * as m from './model'
import {
  computerRXSettingsSchema,
  courierSchema,
  databaseSettingsSchema,
  dbConfigSchema,
  duplicatePositions,
  libertySettingsSchema,
  locationDefaultsSchema,
  locationSchema,
  pioneerApiSettingsSchema,
  pioneerSettingsSchema,
  primeRXSettingsSchema,
  printerSchema,
  scriptProSettingsSchema,
  sftpConfigSchema,
  validateWithSchema,
  type ErrorMap,
} from './schemas'
import { softwareIds, softwareLabel, viewForSoftware } from './software'

const db = { host: 'sql1', port: 1433, instance: '', database: 'LibertyDB', username: 'sa', password: 'pw' }
const sftp = { serverHost: 'sftp.test', port: 22, username: 'u', password: 'p' }
const location = {
  address1: '1 Main St',
  city: 'Town',
  state: 'TX',
  zipCode: '75001',
  contact: 'Ann',
  phoneNumber: '555',
}
const locationDefaults = { defaultPriceLevelId: '', defaultPriceLevelString: '', refreshRate: 1, deliveryHistory: 7 }

// [rule object, a value that passes, [changed value, the error map it gives]...]
type Case = [string, ZodType, unknown, Array<[string, unknown, ErrorMap]>]
const cases: Case[] = [
  [
    'dbConfigSchema',
    dbConfigSchema,
    db,
    [
      ['empty host', { ...db, host: '' }, { host: 'Host is required' }],
      ['empty database', { ...db, database: '' }, { database: 'Database name is required' }],
      ['empty username', { ...db, username: '' }, { username: 'Username is required' }],
      ['empty password', { ...db, password: '' }, { password: 'Password is required' }],
    ],
  ],
  [
    'sftpConfigSchema',
    sftpConfigSchema,
    sftp,
    [
      ['empty host', { ...sftp, serverHost: '' }, { serverHost: 'Server host is required' }],
      ['empty username', { ...sftp, username: '' }, { username: 'Username is required' }],
      ['empty password', { ...sftp, password: '' }, { password: 'Password is required' }],
    ],
  ],
  [
    'courierSchema',
    courierSchema,
    { apiUrl: '  https://courier.test/api  ', apiKey: ' ' },
    [
      ['a bare word as URL', { apiUrl: 'courier', apiKey: 'k' }, { apiUrl: 'Must be a valid URL' }],
      [
        'a plain http address',
        { apiUrl: 'http://courier.test', apiKey: 'k' },
        { apiUrl: 'Must be a secure address starting with https://' },
      ],
      [
        'another scheme',
        { apiUrl: 'ftp://courier.test', apiKey: 'k' },
        { apiUrl: 'Must be a secure address starting with https://' },
      ],
      ['an empty key', { apiUrl: 'https://c.test', apiKey: '' }, { apiKey: 'API Key is required' }],
    ],
  ],
  [
    'locationSchema',
    locationSchema,
    location,
    [
      [
        'everything empty',
        { address1: '', city: '', state: '', zipCode: '', contact: '', phoneNumber: '' },
        {
          address1: 'Address is required',
          city: 'City is required',
          state: 'State is required',
          zipCode: 'Zip Code is required',
          contact: 'Contact is required',
          phoneNumber: 'Phone Number is required',
        },
      ],
    ],
  ],
  [
    'printerSchema',
    printerSchema,
    { selectedPrinter: '' },
    [['no printer at all', { includeDescription: true }, { selectedPrinter: 'You must select a printer' }]],
  ],
  [
    'libertySettingsSchema',
    libertySettingsSchema,
    { database: db, searchOption: 'BZQ', verboseLogging: false },
    [
      [
        'an empty host',
        { database: { ...db, host: '' }, searchOption: 'RX', verboseLogging: false },
        { database: { host: 'Host is required' } },
      ],
    ],
  ],
  [
    'pioneerSettingsSchema',
    pioneerSettingsSchema,
    { database: db, searchOption: 'DeliveryView', verboseLogging: true },
    [
      [
        'an empty password',
        { database: { ...db, password: '' }, searchOption: 'ShippingView', verboseLogging: false },
        { database: { password: 'Password is required' } },
      ],
    ],
  ],
  [
    'databaseSettingsSchema',
    databaseSettingsSchema,
    { ...m.defaultDatabaseSettings(), database: db },
    [
      [
        'an empty database name',
        { ...m.defaultDatabaseSettings(), database: { ...db, database: '' } },
        { database: { database: 'Database name is required' } },
      ],
    ],
  ],
  [
    'pioneerApiSettingsSchema',
    pioneerApiSettingsSchema,
    { apiUrl: 'https://rx.test', sharedKey: 'k', apiUser: 'u', verboseLogging: false },
    [
      [
        'the defaults',
        m.defaultPioneerApiSettings(),
        { apiUrl: 'Must be a valid URL', sharedKey: 'Shared Key is required', apiUser: 'API User is required' },
      ],
    ],
  ],
  [
    'scriptProSettingsSchema',
    scriptProSettingsSchema,
    { server: sftp, verboseLogging: false, folderPath: '/out' },
    [
      [
        'the defaults',
        m.defaultScriptProSettings(),
        {
          server: {
            serverHost: 'Server host is required',
            port: expect.any(String),
            username: 'Username is required',
            password: 'Password is required',
          },
          folderPath: 'Folder path is required',
        },
      ],
    ],
  ],
  [
    'locationDefaultsSchema',
    locationDefaultsSchema,
    { ...locationDefaults, refreshRate: 0.1 },
    [
      [
        '0.5 days (two rules fail, the last shows)',
        { ...locationDefaults, deliveryHistory: 0.5 },
        { deliveryHistory: 'Must be at least 1 day' },
      ],
      ['1.5 days', { ...locationDefaults, deliveryHistory: 1.5 }, { deliveryHistory: 'Must be a whole number' }],
      ['31 days', { ...locationDefaults, deliveryHistory: 31 }, { deliveryHistory: 'Cannot exceed 30 days' }],
      [
        'a refresh rate of 0.05',
        { ...locationDefaults, refreshRate: 0.05 },
        { refreshRate: 'Refresh rate must be at least 0.1 hours' },
      ],
    ],
  ],
  [
    'primeRXSettingsSchema',
    primeRXSettingsSchema,
    { ...m.defaultPrimeRXSettings(), primeImportPath: '/in', primeExportPath: '/out' },
    [
      [
        'the defaults with 0 days',
        { ...m.defaultPrimeRXSettings(), locationDefaults: { ...locationDefaults, deliveryHistory: 0 } },
        {
          primeImportPath: 'Import path is required',
          primeExportPath: 'Export path is required',
          locationDefaults: { deliveryHistory: 'Must be at least 1 day' },
        },
      ],
    ],
  ],
  [
    'computerRXSettingsSchema',
    computerRXSettingsSchema,
    { ...m.defaultComputerRXSettings(), computerImportExportPath: '/io', computerSystemDataPath: '/sys' },
    [
      [
        'the defaults',
        m.defaultComputerRXSettings(),
        {
          computerImportExportPath: 'Import/export path is required',
          computerSystemDataPath: 'System data path is required',
        },
      ],
    ],
  ],
]

describe('validateWithSchema', () => {
  describe.each(cases)('%s', (_, schema, passing, failures) => {
    it('passes its valid value and leaves an empty map', () => {
      const errors: ErrorMap = {}
      expect(validateWithSchema(schema, passing, errors)).toBe(true)
      expect(errors).toEqual({})
    })

    it.each(failures)('reports %s', (_, value, expected) => {
      const errors: ErrorMap = {}
      expect(validateWithSchema(schema, value, errors)).toBe(false)
      expect(errors).toEqual(expected)
    })
  })

  it('clears old messages on a passing run but keeps the nesting as empty objects', () => {
    const errors: ErrorMap = { database: { host: 'Host is required' }, searchOption: 'x' }
    expect(validateWithSchema(libertySettingsSchema, m.defaultLibertySettings(), errors)).toBe(false)
    expect(validateWithSchema(libertySettingsSchema, { ...m.defaultLibertySettings(), database: db }, errors)).toBe(
      true,
    )
    expect(errors).toEqual({ database: {} })
  })

  it.each([
    ['a missing port counts as the default', { ...db, port: undefined }, true],
    ['port 0', { ...db, port: 0 }, false],
    ['port 65536', { ...db, port: 65536 }, false],
    ['port 65535', { ...db, port: 65535 }, true],
  ])('dbConfigSchema: %s', (_, value, passes) => {
    const errors: ErrorMap = {}
    expect(validateWithSchema(dbConfigSchema, value, errors)).toBe(passes)
    if (!passes) expect(Object.keys(errors)).toEqual(['port'])
  })

  it('checks without trimming or rewriting the value', () => {
    const courier = { apiUrl: '  https://courier.test  ', apiKey: ' ' }
    expect(validateWithSchema(courierSchema, courier, {})).toBe(true)
    expect(courier.apiUrl).toBe('  https://courier.test  ')
  })
})

describe('duplicatePositions', () => {
  it('marks every field sharing a position, and never compares absent or zero positions', () => {
    const settings = {
      ...m.defaultCustomQRSettings(),
      firstNamePosition: 1,
      lastNamePosition: 1,
      phonePosition: 2,
      cityPosition: 2,
      emailPosition: 3,
      statePosition: 0,
      zipCodePosition: 0,
    }
    expect(duplicatePositions(settings)).toEqual({
      firstNamePosition: 'Duplicate position',
      lastNamePosition: 'Duplicate position',
      phonePosition: 'Duplicate position',
      cityPosition: 'Duplicate position',
    })
  })

  it('marks all three of three fields on one position', () => {
    const marked = duplicatePositions({
      ...m.defaultCustomQRSettings(),
      firstNamePosition: 4,
      emailPosition: 4,
      companyPosition: 4,
    })
    expect(Object.keys(marked).sort()).toEqual(['companyPosition', 'emailPosition', 'firstNamePosition'])
  })
})

describe('systems and defaults', () => {
  it('labels and sorts the eight systems for the select boxes', () => {
    expect(softwareIds.map((id) => [softwareLabel(id), viewForSoftware(id)])).toEqual([
      ['Liberty', 'directShipView'],
      ['Pioneer', 'directShipView'],
      ['Database', 'directShipView'],
      ['Pioneer Api', 'directShipView'],
      ['Script Pro', 'directShipView'],
      ['Custom QR', 'directShipView'],
      ['Prime RX', 'orderBoardView'],
      ['Computer RX', 'orderBoardView'],
    ])
    expect(viewForSoftware('Foo')).toBe('directShipView')
  })

  it('makes settings objects that share no nested record', () => {
    const a = m.defaultSettings()
    const b = m.defaultSettings()
    a.location.city = 'Changed'
    ;(a.pharmacy.settings as m.LibertyPharmacySettings).database.host = 'Changed'
    expect(b.location.city).toBe('')
    expect((b.pharmacy.settings as m.LibertyPharmacySettings).database.host).toBe('')
    expect(b).not.toHaveProperty('defaults')
  })
})
