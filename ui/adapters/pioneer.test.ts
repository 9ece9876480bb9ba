import { afterEach, describe, expect, it } from 'vitest'
import { defaultPioneerSettings, type PioneerPharmacySettings } from '../settings/model'
import { pioneerCustomer, PioneerPlugin, splitCityStateZip, splitFullName } from './pioneer'
import type { CustomerData } from '../courier/pharmacy-records'
import { installRecordingSqlServer, sameText, type RecordingOptions } from './testing/recording-sql-server'
import { bookedShipment, logLines } from './testing/sql-adapter-fixtures'

let server: ReturnType<typeof installRecordingSqlServer> | undefined
afterEach(() => server?.uninstall())

async function ready(options: RecordingOptions = {}, overrides: Partial<PioneerPharmacySettings> = {}) {
  server = installRecordingSqlServer(options)
  const plugin = new PioneerPlugin()
  const settings = { ...defaultPioneerSettings(), ...overrides }
  expect(await plugin.initialize(settings, {} as never)).toEqual({ status: 'success', data: undefined })
  return { plugin, settings }
}

const lookup = (view: string) =>
  'SELECT PatientFullNameFirstThenLast, PatientAddress, StateCode, ZipCode, Email, PatientCityStateZip, ' +
  'PatientCellPhone, PatientPhone, SaleTransactionID, SaleReceiptNumber, ShippingDeclaredValue, DeliveryShopperID ' +
  `FROM PointOfSale.${view} WHERE LTRIM(RTRIM(Barcode)) = @P1`
const shipping = lookup('SaleTransactionShippingAddressView')
const delivery = lookup('SaleTransactionDeliveryAddressView')

const row = {
  PatientFullNameFirstThenLast: 'JOHN Q PUBLIC',
  PatientAddress: '9 Elm St',
  StateCode: null,
  ZipCode: null,
  Email: 'jp@example.com',
  PatientCityStateZip: 'SPRINGFIELD, IL 62704',
  PatientCellPhone: '',
  PatientPhone: '2175550100',
  SaleTransactionID: 90017,
  SaleReceiptNumber: 'R-5512',
  ShippingDeclaredValue: 25,
  DeliveryShopperID: 'S-3',
}

const selects = () => server!.calls.map((c) => [sameText(c.query), c.values])

describe('PioneerRx search', () => {
  it.each([
    ['JOHN Q PUBLIC', 'JOHN', 'PUBLIC'],
    ['  MARY   ANN  SMITH ', 'MARY', 'SMITH'],
    ['CHER', '', 'CHER'],
    ['', '', ''],
  ])('the full name %j is first %j, last %j', (full, firstName, lastName) => {
    expect(splitFullName(full)).toEqual({ firstName, lastName })
  })

  it.each([
    ['SPRINGFIELD, IL 62704', 'SPRINGFIELD', 'IL', '62704'],
    ['SPRINGFIELD,IL 62704', 'SPRINGFIELD,IL 62704', '', ''],
    ['ST. LOUIS, MO 63101 1234, USA', 'ST. LOUIS', 'MO', '63101'],
    ['AUSTIN, TX', 'AUSTIN', 'TX', ''],
    ['', '', '', ''],
  ])('%j splits into city %j, state %j, ZIP %j', (text, city, state, zip) => {
    expect(splitCityStateZip(text)).toEqual({ city, state, zip })
  })

  it('maps a row: state and ZIP from their columns first, the phone falls back, ids as text', () => {
    expect(pioneerCustomer(row, ' 0012 ')).toEqual({
      firstName: 'JOHN',
      lastName: 'PUBLIC',
      address: '9 Elm St',
      city: 'SPRINGFIELD',
      state: 'IL',
      zipCode: '62704',
      phone: '2175550100',
      email: 'jp@example.com',
      company: '',
      pharmacyReferenceId: ' 0012 ',
      searchedValue: ' 0012 ',
      metadata: { originalRow: row, saleTransactionId: '90017', saleReceiptNumber: 'R-5512', deliveryShopperId: 'S-3' },
    })
    expect(
      pioneerCustomer({ ...row, StateCode: 'MO', ZipCode: 63101, PatientCellPhone: '3145550199' }, 'x'),
    ).toMatchObject({ state: 'MO', zipCode: '63101', phone: '3145550199' })
  })

  it('looks in the configured view first with the trimmed barcode, then in the other', async () => {
    const { plugin, settings } = await ready({
      select: (call) => (call.query.includes('DeliveryAddressView') ? [row] : []),
    })
    const found = await plugin.searchCustomer(' 0012 ')
    expect(found.status === 'success' && found.data.searchedValue).toBe(' 0012 ')
    expect(selects()).toEqual([
      [shipping, ['0012']],
      [delivery, ['0012']],
    ])
    expect(settings.searchOption).toBe('ShippingView')
  })

  it('with the delivery view chosen, a hit there makes one select only', async () => {
    const { plugin } = await ready({ select: () => [row] }, { searchOption: 'DeliveryView' })
    await plugin.searchCustomer('0012')
    expect(selects()).toEqual([[delivery, ['0012']]])
  })

  const refused = { error: { type: 'query' as const, message: 'Query failed: Invalid object name' } }
  it.each([
    [
      'neither view has it',
      () => [],
      2,
      { type: 'notFound', message: 'Customer not found' },
      ['Searching for a pioneer customer using barcode: 0012', 'could not find customer for 0012'],
    ],
    [
      'the first view is refused',
      () => refused,
      1,
      { type: 'unknown', message: 'Query failed: Invalid object name' },
      [
        'Searching for a pioneer customer using barcode: 0012',
        'Failed to find pioneer customer with barcode 0012 using the ShippingView option',
      ],
    ],
    [
      'the second view is refused',
      (c: { query: string }) => (c.query.includes('DeliveryAddressView') ? refused : []),
      2,
      { type: 'unknown', message: 'Query failed: Invalid object name' },
      ['Searching for a pioneer customer using barcode: 0012'],
    ],
  ])('%s', async (_, select, selectCount, error, lines) => {
    const { plugin } = await ready({ select: select as RecordingOptions['select'] }, { verboseLogging: true })
    expect(await plugin.searchCustomer('0012')).toEqual({ status: 'error', error })
    expect(server!.calls).toHaveLength(selectCount)
    expect(await logLines(server!.shell)).toEqual(lines)
  })
})

describe('PioneerRx write-back', () => {
  const customer = pioneerCustomer(row, '0012')
  const insert = 'INSERT INTO PointOfSale.Shipment (SaleReceiptString, TrackingNumber) VALUES (@P1, @P2)'

  it.each([
    ['the sale receipt', customer, ['R-5512', 'LUMO0001234']],
    ['NULL without metadata', { ...customer, metadata: undefined } as CustomerData, [null, 'LUMO0001234']],
  ])('one insert with %s, whatever the extras', async (_, who, values) => {
    const { plugin } = await ready()
    expect(await plugin.afterShipmentCreated(bookedShipment(['555']), who)).toEqual({
      status: 'success',
      data: undefined,
    })
    expect(server!.calls.map((c) => [c.command, sameText(c.query), c.values])).toEqual([['db_execute', insert, values]])
  })

  it('a refused insert is reported with the backend’s text', async () => {
    const { plugin } = await ready(
      { failInsert: () => ({ type: 'query', message: 'Execute failed: permission denied' }) },
      { verboseLogging: true },
    )
    expect(await plugin.afterShipmentCreated(bookedShipment(), customer)).toEqual({
      status: 'error',
      error: { type: 'unknown', message: 'Failed to update Pioneer database: Execute failed: permission denied' },
    })
    expect(await logLines(server!.shell)).toEqual([
      'Inserting shipment into PointOfSale.Shipment table',
      'Failed to update Pioneer database: Execute failed: permission denied',
    ])
  })
})
