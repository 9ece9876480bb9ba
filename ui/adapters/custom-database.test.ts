import { afterEach, describe, expect, it } from 'vitest'
import { defaultDatabaseSettings, type DatabasePharmacySettings, type TableMapping } from '../settings/model'
import { buildLookup, databaseCustomer, DatabasePlugin } from './custom-database'
import { installRecordingSqlServer, sameText, type RecordingOptions } from './testing/recording-sql-server'
import { bookedShipment, logLines } from './testing/sql-adapter-fixtures'

let server: ReturnType<typeof installRecordingSqlServer> | undefined
afterEach(() => server?.uninstall())

const mapping = (fields: Partial<TableMapping>): TableMapping => ({
  ...defaultDatabaseSettings().selectedSearchTable,
  ...fields,
})

const searchTable = mapping({
  tableName: 'Patients',
  primarySearch: 'RxNo',
  lastName: 'Last',
  firstName: 'First',
  addressOne: 'Addr1',
  addressTwo: 'Addr2',
  addressThree: 'Addr3',
  areaCode: 'Area',
  email: 'Mail',
  company: 'Org',
  instructions: 'Notes',
  descriptions: 'Descr',
  isSignatureRequired: 'Sig',
  needsRefrigeration: 'Cold',
  city: 'City',
  state: 'St',
  zipcode: 'Zip',
  phoneNumber: 'Phone',
})
const insertTable = mapping({ tableName: 'Ship Log', referenceNumber: 'Ref]No', trackingNumber: 'Tracking' })

async function ready(options: RecordingOptions = {}, overrides: Partial<DatabasePharmacySettings> = {}) {
  server = installRecordingSqlServer(options)
  const plugin = new DatabasePlugin()
  const settings = {
    ...defaultDatabaseSettings(),
    selectedSearchTable: searchTable,
    selectedInsertTable: insertTable,
    ...overrides,
  }
  expect(await plugin.initialize(settings, {} as never)).toEqual({ status: 'success', data: undefined })
  return plugin
}

const row = {
  Last: 'PUBLIC',
  First: 'JOHN',
  Addr1: '9 Elm St',
  Addr2: 'Unit 2',
  Addr3: null,
  Area: '617',
  Mail: 'jp@example.com',
  Org: 'Acme',
  Notes: 'Ring twice',
  Descr: 'Insulin',
  Sig: true,
  Cold: 'yes',
  City: 'BOSTON',
  St: 'MA',
  Zip: 2134,
  Phone: '5550100',
}

describe('custom database lookups', () => {
  it('selects the mapped columns in the fixed order from the mapped table, every name delimited', () => {
    expect(buildLookup(searchTable, 'primarySearch', '  RX-77 ')).toEqual({
      query:
        'SELECT [Last], [First], [Addr1], [Addr2], [Addr3], [Area], [Mail], [Org], [Notes], [Descr], [Sig], [Cold], ' +
        '[City], [St], [Zip], [Phone] FROM [Patients] WHERE [RxNo] = @P1',
      values: ['RX-77'],
    })
  })

  it('leaves unmapped columns out, keeps a column mapped twice, and quotes hostile names whole', () => {
    const hostile = mapping({
      tableName: 'x]; DROP TABLE x; --',
      primarySearch: "it's",
      secondarySearch: 'a.b',
      phoneNumber: 'Tel',
      lastName: 'Tel',
      city: 'c[i]ty',
    })
    expect(buildLookup(hostile, 'secondarySearch', 'v').query).toBe(
      'SELECT [Tel], [c[i]]ty], [Tel] FROM [x]]; DROP TABLE x; --] WHERE [a.b] = @P1',
    )
  })

  it('addresses a table listed with its schema by that schema', () => {
    const listed = mapping({ tableName: '[sales].[Ship]]Log]', primarySearch: 'Ref', lastName: 'Last' })
    expect(buildLookup(listed, 'primarySearch', 'v').query).toBe(
      'SELECT [Last] FROM [sales].[Ship]]Log] WHERE [Ref] = @P1',
    )
  })

  it.each([
    ['no customer column', mapping({ tableName: 'T', primarySearch: 'K' }), 'No columns selected'],
    ['no table', mapping({ primarySearch: 'K', lastName: 'L' }), 'Table name or search column not configured'],
    ['no search column', mapping({ tableName: 'T', lastName: 'L' }), 'Table name or search column not configured'],
  ])('%s is thrown, before anything is sent', async (_, table, message) => {
    const plugin = await ready({}, { selectedSearchTable: table })
    await expect(plugin.searchCustomer('1')).rejects.toThrow(message)
    expect(server!.calls).toEqual([])
  })
})

describe('custom database rows', () => {
  it('maps texts, the joined address and phone, and the four order presets', () => {
    expect(databaseCustomer(row, searchTable, ' 77 ')).toEqual({
      firstName: 'JOHN',
      lastName: 'PUBLIC',
      address: '9 Elm St Unit 2 ',
      city: 'BOSTON',
      state: 'MA',
      zipCode: '2134',
      phone: '617 5550100',
      email: 'jp@example.com',
      company: 'Acme',
      pharmacyReferenceId: ' 77 ',
      searchedValue: ' 77 ',
      metadata: {
        instructions: 'Ring twice',
        description: 'Insulin',
        isSignatureRequired: true,
        needsRefrigeration: true,
      },
    })
  })

  it('with only last name and phone mapped, the rest is empty and the blanks stay', () => {
    const narrow = mapping({ tableName: 'T', primarySearch: 'K', lastName: 'Last', phoneNumber: 'Phone' })
    expect(databaseCustomer(row, narrow, 'v')).toMatchObject({
      firstName: '',
      address: '  ',
      phone: ' 5550100',
      zipCode: '',
    })
  })

  it.each([
    [true, true],
    [1, true],
    ['true', true],
    ['1', true],
    ['yes', true],
    [false, false],
    [0, false],
    [2, false],
    ['Yes', false],
    ['TRUE', false],
    ['Y', false],
    [null, false],
    [undefined, false],
  ])('the flag value %j reads %j', (value, flag) => {
    expect(databaseCustomer({ ...row, Sig: value }, searchTable, 'v').metadata?.isSignatureRequired).toBe(flag)
  })

  it.each([
    [2134, '2134'],
    [0, '0'],
    [1.5, '1.5'],
    [false, 'false'],
    [null, ''],
  ])('the ZIP value %j reads %j', (value, text) => {
    expect(databaseCustomer({ ...row, Zip: value }, searchTable, 'v').zipCode).toBe(text)
  })

  it('an unmapped flag is false whatever the row holds under an empty name', () => {
    const noFlags = mapping({ ...searchTable, isSignatureRequired: '' })
    expect(databaseCustomer({ ...row, '': true }, noFlags, 'v').metadata?.isSignatureRequired).toBe(false)
  })
})

describe('custom database search', () => {
  const refused = { error: { type: 'query' as const, message: 'Query failed: Invalid column name' } }
  const withSecondary = { selectedSearchTable: mapping({ ...searchTable, secondarySearch: 'Barcode' }) }

  it('a primary miss tries the secondary column with the same columns', async () => {
    const plugin = await ready(
      { select: (call) => (call.query.includes('[Barcode]') ? [row] : []) },
      { ...withSecondary, verboseLogging: true },
    )
    const found = await plugin.searchCustomer(' 77 ')
    expect(found.status).toBe('success')
    const [primary, secondary] = server!.calls
    expect(sameText(secondary.query)).toBe(sameText(primary.query).replace('[RxNo]', '[Barcode]'))
    expect([primary.values, secondary.values]).toEqual([['77'], ['77']])
    expect(await logLines(server!.shell)).toEqual([
      'Searching for customer with primary search:  77 ',
      'Failed to find customer with primary search using:  77 , trying secondary search',
      'Searching for customer with secondary search:  77 ',
      'Found customer with secondary search:  77 ',
    ])
  })

  it.each([
    ['a miss without a secondary column', {}, () => [], 1, 'Could not find match using:  77 '],
    [
      'a refused primary, then a secondary miss',
      withSecondary,
      (c: { query: string }) => (c.query.includes('[RxNo]') ? refused : []),
      2,
      'Could not find match using:  77 ',
    ],
    ['a refused lookup with no other', {}, () => refused, 1, 'Query failed: Invalid column name'],
    ['both lookups refused', withSecondary, () => refused, 2, 'Query failed: Invalid column name'],
  ])('%s', async (_, overrides, select, count, message) => {
    const plugin = await ready({ select: select as RecordingOptions['select'] }, overrides)
    expect(await plugin.searchCustomer(' 77 ')).toEqual({ status: 'error', error: { type: 'unknown', message } })
    expect(server!.calls).toHaveLength(count)
  })
})

describe('custom database write-back', () => {
  const customer = databaseCustomer(row, searchTable, ' 77 ')
  const insert = (a: number) => `INSERT INTO [Ship Log] ([Ref]]No], [Tracking]) VALUES (@P${a}, @P${a + 1});`

  it('writes the searched value and each extra, untrimmed, with the tracking number, in one transaction', async () => {
    const plugin = await ready({}, { verboseLogging: true })
    expect(await plugin.afterShipmentCreated(bookedShipment(['555', '556']), customer)).toEqual({
      status: 'success',
      data: undefined,
    })
    expect(server!.calls.map((c) => [c.command, sameText(c.query), c.values])).toEqual([
      [
        'db_execute',
        `SET XACT_ABORT ON; BEGIN TRAN; ${insert(1)} ${insert(3)} ${insert(5)} COMMIT TRAN;`,
        [' 77 ', 'LUMO0001234', '555', 'LUMO0001234', '556', 'LUMO0001234'],
      ],
    ])
    expect(server!.rows).toEqual([
      [' 77 ', 'LUMO0001234'],
      ['555', 'LUMO0001234'],
      ['556', 'LUMO0001234'],
    ])
    expect((await logLines(server!.shell))[0]).toBe(
      'Attempting to insert 3 row(s) into table: Ship Log — references:  77 , 555, 556',
    )
  })

  it('a failing middle insert leaves no row and names the references not written', async () => {
    const plugin = await ready({
      failInsert: (v) =>
        v[0] === '555'
          ? { type: 'query', message: 'Execute failed: String or binary data would be truncated' }
          : undefined,
    })
    expect(await plugin.afterShipmentCreated(bookedShipment(['555', '556']), customer)).toEqual({
      status: 'error',
      error: {
        type: 'unknown',
        message:
          'Failed to insert reference " 77 , 555, 556" into Custom database: Execute failed: String or binary data would be truncated',
      },
    })
    expect(server!.rows).toEqual([])
  })
})
