import { afterEach, describe, expect, it, vi } from 'vitest'
import { defaultLibertySettings, type LibertyPharmacySettings } from '../settings/model'
import { libertyCustomer, LibertyPlugin, scriptNumber, shippedZip } from './liberty'
import type { CustomerData } from '../courier/pharmacy-records'
import { installRecordingSqlServer, sameText, type RecordingOptions } from './testing/recording-sql-server'
import { bookedShipment, logLines } from './testing/sql-adapter-fixtures'

let server: ReturnType<typeof installRecordingSqlServer> | undefined
afterEach(() => {
  server?.uninstall()
  vi.useRealTimers()
})

const settings = (overrides: Partial<LibertyPharmacySettings> = {}): LibertyPharmacySettings => ({
  ...defaultLibertySettings(),
  database: { host: 'liberty', port: 1433, instance: '', database: 'LIBERTY', username: 'desk', password: 'pw' },
  ...overrides,
})

async function ready(options: RecordingOptions = {}, overrides: Partial<LibertyPharmacySettings> = {}) {
  server = installRecordingSqlServer(options)
  const plugin = new LibertyPlugin()
  expect(await plugin.initialize(settings(overrides), {} as never)).toEqual({ status: 'success', data: undefined })
  return plugin
}

const row = {
  LastName: 'PUBLIC',
  FirstName: 'JOHN',
  Street: '12 Main St',
  Suite: 'Apt 4',
  City: 'BOSTON',
  State: 'MA',
  Zip: '02134',
  ZipPlus: '1234 ',
  Phone: '6175550100',
  FamilyIdentification: 'F-77',
  ScriptNumber: '12345',
  EmailAddress: 'jp@example.com',
}

const customer: CustomerData = {
  firstName: 'JOHN',
  lastName: 'PUBLIC',
  address: '12 Main St Apt 4',
  city: 'BOSTON',
  state: 'MA',
  zipCode: '02134-1234',
  phone: '6175550100',
  email: 'jp@example.com',
  company: '',
  pharmacyReferenceId: 'RX1234501',
  searchedValue: 'RX1234501',
}

describe('Liberty search', () => {
  it.each([
    ['RX1234501', '12345'],
    ['rx00701', '007'],
    ['1234501', '12345'],
    ['RX5', '5'],
    ['RX', ''],
    [' RX1234501', ' RX12345'],
    ['RXRX99', 'RX'],
  ])('the prescription %j searches script number %j', (value, number) => {
    expect(scriptNumber(value)).toBe(number)
  })

  it('a prescription lookup reads the RX view with the script number as its only value', async () => {
    const plugin = await ready({ select: () => [row] })
    const found = await plugin.searchCustomer('RX1234501')
    expect(found).toEqual({
      status: 'success',
      data: { ...customer, metadata: { suite: 'Apt 4', familyIdentification: 'F-77', originalRow: row } },
    })
    expect(server!.calls.map((c) => [c.command, sameText(c.query), c.values])).toEqual([
      [
        'db_select',
        'SELECT LastName, FirstName, Street, Suite, City, State, Zip, ZipPlus, Phone, FamilyIdentification, ScriptNumber, ' +
          'EmailAddress FROM [RXShipmentView] WHERE ScriptNumber = @P1',
        ['12345'],
      ],
    ])
    expect(server!.calls[0].id).toBe('connection-1')
  })

  it('an invoice lookup reads the ticket view with the trimmed value; the customer keeps the value as typed', async () => {
    const plugin = await ready({ select: () => [{ ...row, EmailAddress: undefined }] }, { searchOption: 'BZQ' })
    const found = await plugin.searchCustomer('  BZQ100 ')
    expect(
      found.status === 'success' && [found.data.searchedValue, found.data.pharmacyReferenceId, found.data.email],
    ).toEqual(['  BZQ100 ', '  BZQ100 ', ''])
    expect(server!.calls.map((c) => [sameText(c.query), c.values])).toEqual([
      [
        'SELECT LastName, FirstName, Street, Suite, City, State, Zip, ZipPlus, Phone, FamilyIdentification, Invoice ' +
          'FROM TicketShipmentView WHERE LTRIM(RTRIM(Invoice)) = @P1',
        ['BZQ100'],
      ],
    ])
  })

  it('whatever is searched, the statement text stays the same and the value travels only as a parameter', async () => {
    const plugin = await ready()
    const hostile = "x'; DROP TABLE rxqShipment;--"
    await plugin.searchCustomer('RX100')
    await plugin.searchCustomer(hostile)
    const [first, second] = server!.calls
    expect(second.query).toBe(first.query)
    expect(second.values).toEqual([scriptNumber(hostile)])
  })

  it.each([
    ['Street and Suite', { Street: '12 Main St', Suite: '' }, { address: '12 Main St' }],
    ['Suite alone', { Street: null, Suite: 'Apt 4' }, { address: 'Apt 4' }],
    ['ZipPlus blank', { Zip: '02134', ZipPlus: ' ' }, { zipCode: '02134' }],
    ['ZipPlus null', { Zip: '02134', ZipPlus: null }, { zipCode: '02134' }],
    ['numeric zero and null', { Phone: 0, FirstName: null, City: undefined }, { phone: '', firstName: '', city: '' }],
    ['numeric ZIP', { Zip: 2134, ZipPlus: 5 }, { zipCode: '2134-5' }],
  ])('row mapping: %s', (_, columns, expected) => {
    expect(libertyCustomer({ ...row, ...columns }, 'RX1234501')).toMatchObject(expected)
  })

  it.each([
    ['no row', { select: () => [] }, { type: 'notFound', message: 'Customer not found' }],
    [
      'the database refuses',
      { select: () => ({ error: { type: 'query' as const, message: 'Query failed: Invalid object name' } }) },
      { type: 'unknown', message: 'Query failed: Invalid object name' },
    ],
  ])('%s', async (_, options, error) => {
    const plugin = await ready(options, { verboseLogging: true })
    expect(await plugin.searchCustomer('RX1234501')).toEqual({ status: 'error', error })
    expect(await logLines(server!.shell)).toEqual([
      'Attempting to search for liberty customer: RX1234501',
      'failed to find customer with code: RX1234501',
    ])
  })

  it('a failed connect leaves the adapter uninitialised', async () => {
    server = installRecordingSqlServer({
      connect: () => ({ error: { type: 'connection', message: 'Failed to connect: refused' } }),
    })
    const plugin = new LibertyPlugin()
    expect(await plugin.initialize(settings(), {} as never)).toEqual({
      status: 'error',
      error: { type: 'connection', message: 'Failed to connect: refused' },
    })
    const notInitialized = { status: 'error', error: { type: 'connection', message: 'Plugin not initialized' } }
    expect(await plugin.searchCustomer('RX1')).toEqual(notInitialized)
    expect(await plugin.afterShipmentCreated(bookedShipment(), customer)).toEqual(notInitialized)
    expect(server.calls).toEqual([])
  })

  it('the search label follows the search option at each call', async () => {
    const plugin = await ready()
    expect(plugin.getSearchLabel()).toBe('RX Number')
    ;(plugin as unknown as { settings: LibertyPharmacySettings }).settings.searchOption = 'BZQ'
    expect(plugin.getSearchLabel()).toBe('BZQ Number')
  })
})

describe('Liberty write-back', () => {
  const insert =
    'INSERT INTO rxqShipment (ShipmentType, ShipmentMethod, Reference, ShipmentCost, ShipDate, ShippedAddress, ' +
    'ShippedCity, ShippedState, ShippedZip, ShippedName, ShippedPhone, PackageCount, TrackingNumber) VALUES ' +
    "('LUMO', @P1, @P2, @P3, @P4, @P5, @P6, @P7, @P8, @P9, @P10, '1', @P11)"
  const numbered = (offset: number) => insert.replace(/@P(\d+)/g, (_, n) => `@P${Number(n) + offset}`)

  it('writes one row per prescription, all in one statement text, with one ship date', async () => {
    vi.useFakeTimers({ toFake: ['Date'], now: new Date('2026-03-07T14:05:09.123Z') })
    const plugin = await ready()
    expect(await plugin.afterShipmentCreated(bookedShipment(['555', '556']), customer)).toEqual({
      status: 'success',
      data: undefined,
    })
    const shared = ['MA', '021341234', 'JOHN PUBLIC', '6175550100', 'LUMO0001234']
    const rowFor = (reference: string) => [
      'Next Day',
      reference,
      12.5,
      '2026-03-07T14:05:09.123Z',
      '12 Main St Apt 4',
      'BOSTON',
      ...shared,
    ]
    expect(server!.calls.map((c) => [c.command, sameText(c.query), c.values])).toEqual([
      [
        'db_execute',
        `SET XACT_ABORT ON; BEGIN TRAN; ${insert}; ${numbered(11)}; ${numbered(22)}; COMMIT TRAN;`,
        [...rowFor('RX1234501'), ...rowFor('555'), ...rowFor('556')],
      ],
    ])
    expect(server!.rows.map((r) => r[1])).toEqual(['RX1234501', '555', '556'])
  })

  it('cuts every text to its column, extras too, and writes a ZIP+4 as nine digits', async () => {
    const long = 'X'.repeat(60)
    const plugin = await ready()
    await plugin.afterShipmentCreated(
      { serviceType: long, order: { TrackingNumber: long }, extra: [long] },
      {
        ...customer,
        firstName: ' ',
        lastName: long,
        address: long,
        city: long,
        state: 'Massachusetts',
        phone: long,
        searchedValue: long,
      },
    )
    const fifty = 'X'.repeat(50)
    const [first, extra] = server!.rows
    expect(first).toEqual([
      fifty,
      fifty,
      null,
      expect.any(String),
      fifty,
      fifty,
      'Ma',
      '021341234',
      fifty,
      fifty,
      fifty,
    ])
    expect(extra[1]).toBe(fifty)
  })

  it.each([
    ['02134-1234', '021341234'],
    ['02134', '02134'],
    ['021341234567', '021341234'],
    ['A1B 2C3', 'A1B 2C3'],
    ['', ''],
  ])('ShippedZip of %j is %j', (zip, written) => {
    expect(shippedZip(zip)).toBe(written)
  })

  it('a customer without a first name is shipped to the last name alone', async () => {
    const plugin = await ready()
    await plugin.afterShipmentCreated(bookedShipment(), { ...customer, firstName: '' })
    expect(server!.rows[0][8]).toBe('PUBLIC')
  })

  it('a failing middle insert leaves no row and says why', async () => {
    const duplicate = { type: 'query' as const, message: 'Execute failed: Violation of PRIMARY KEY constraint' }
    const plugin = await ready(
      { failInsert: (values) => (values[1] === '555' ? duplicate : undefined) },
      { verboseLogging: true },
    )
    expect(await plugin.afterShipmentCreated(bookedShipment(['555', '556']), customer)).toEqual({
      status: 'error',
      error: {
        type: 'unknown',
        message: 'Failed to update Liberty database: Execute failed: Violation of PRIMARY KEY constraint',
      },
    })
    expect(server!.rows).toEqual([])
    expect((await logLines(server!.shell)).at(-1)).toBe(
      'Failed to update Liberty database (rxqShipments) for the customer: JOHN PUBLIC',
    )
  })

  it('logs nothing without verbose logging, and with it the attempt and the outcome', async () => {
    let plugin = await ready()
    await plugin.afterShipmentCreated(bookedShipment(), customer)
    expect(await logLines(server!.shell)).toEqual([])
    server!.uninstall()
    plugin = await ready({}, { verboseLogging: true })
    await plugin.afterShipmentCreated(bookedShipment(), customer)
    expect(await logLines(server!.shell)).toEqual([
      'attemting to insert the shipment and customer info into the rxqShipment table: Shipment: ' +
        `${JSON.stringify(bookedShipment())} Customer Info: ${JSON.stringify(customer)}`,
      'Successfully updated the rxqShipment table with customer JOHN PUBLIC',
    ])
  })
})

describe('Liberty settings', () => {
  it.each([
    [{ data: 'Connection successful! Server: X' } as const, { status: 'success', data: true }],
    [
      { error: { type: 'authentication' as const, message: 'Auth failed: bad password' } },
      { status: 'error', error: { type: 'validation', message: 'Auth failed: bad password' } },
    ],
  ])('validateSettings tests the given database settings', async (answer, expected) => {
    server = installRecordingSqlServer({ test: () => ('data' in answer ? answer.data : answer) })
    const given = settings({ database: { ...settings().database, host: 'other-host' } })
    expect(await new LibertyPlugin().validateSettings(given)).toEqual(expected)
    expect(server.shell.commandsCalled('test_db_connection').map((m) => m.args)).toEqual([{ config: given.database }])
  })
})
