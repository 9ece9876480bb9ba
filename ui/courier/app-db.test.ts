import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { CustomerData, PharmacyLocation } from './pharmacy-records'
import type { PharmacySelection } from '../settings/model'
import { installFakeShell, type FakeShell } from '../shell/testing/fake-shell'
import { migratedDatabase } from '../shell/testing/sqlite-service'
import { AppDb, getAppDb, initAppDb } from './app-db'
import type { ComputerOrderRecord, PrimeOrderRecord } from './order-rows'
import type { PioneerRequests } from './pioneer-shipment-add'

let shell: FakeShell
let sqlite: ReturnType<typeof migratedDatabase>

beforeEach(() => {
  sqlite = migratedDatabase()
  shell = installFakeShell({ commands: sqlite.handlers })
  for (const method of ['info', 'error'] as const) vi.spyOn(console, method).mockImplementation(() => {})
})

afterEach(() => {
  shell.uninstall()
  sqlite.close()
  vi.restoreAllMocks()
})

const location = (tag: string): PharmacyLocation => ({
  contactName: `${tag} contact`,
  companyName: `${tag} company`,
  addressLine1: `${tag} 1`,
  addressLine2: `${tag} 2`,
  city: `${tag} city`,
  state: 'TX',
  postalCode: '75001',
  country: 'USA',
  email: `${tag}@example.com`,
  phone: '555-0100',
  comments: `${tag} comments`,
  category: `${tag} category`,
  latitudeLongitude: '32.9,-96.8',
})

const shared = {
  description: 'Two vials',
  rxList: 'RX1,RX2',
  comments: 'Leave at door',
  referenceNumber: 'REF-9',
  priceSet: { text: 'Next Day', id: '12' },
  declaredValue: '12.5',
  collectionLocation: location('pickup'),
  deliveryLocation: location('home'),
  collectionSignatureRequired: false,
  deliverySignatureRequired: true,
  refrigerated: true,
  suppressUserNotification: '',
  trackingNumber: 'TRK1',
  status: 1 as const,
  createdDate: '2026-01-02',
  deliveryDate: '',
}
const primeRecord: PrimeOrderRecord = { orderId: 'P-1', ...shared, notes: 'ring twice' }
const computerRecord: ComputerOrderRecord = { ticketNumber: 'C-1', ...shared }

const customer = (extra: Partial<CustomerData> = {}): CustomerData => ({
  firstName: 'Ada',
  lastName: 'Lovelace',
  address: '1 Main St',
  city: 'Dallas',
  state: 'TX',
  zipCode: '75001',
  phone: '555',
  email: '',
  company: '',
  searchedValue: 'RX1001',
  ...extra,
})
const order = { ID: 4711, TrackingNumber: 'TRK-77' }

async function openDb(pioneer?: PioneerRequests) {
  await initAppDb(pioneer)
  return getAppDb()
}

const selection = (currentSelection: string, settings: object = {}) =>
  ({ currentSelection, settings: { verboseLogging: false, ...settings } }) as unknown as PharmacySelection

const shipments = () =>
  sqlite.select(
    'SELECT order_id, pharmacy_software, tracking_number, pharmacy_reference, sales_receipt, sale_transaction_id, shipment_id, status FROM shipments',
  )

describe('AppDb instance', () => {
  it('opens the shared database under its connection string', async () => {
    expect(await openDb()).toBeInstanceOf(AppDb)
    expect(shell.commandsCalled('plugin:sql|load')[0].args).toEqual({ db: 'sqlite:verudoraz-evoruduz.db' })
  })
})

describe('insertShipment', () => {
  const row = (software: string, reference: string, extra: object = {}) => ({
    order_id: '4711',
    pharmacy_software: software,
    tracking_number: 'TRK-77',
    pharmacy_reference: reference,
    sales_receipt: null,
    sale_transaction_id: null,
    shipment_id: null,
    status: 'created',
    ...extra,
  })

  it.each([
    ['Liberty', customer(), [row('Liberty', 'RX1001')]],
    ['CustomQR with its own reference', customer({ pharmacyReferenceId: 'Q-5' }), [row('CustomQR', 'Q-5')]],
    ['CustomQR without one', customer({ pharmacyReferenceId: '' }), [row('CustomQR', 'RX1001')]],
    [
      'Pioneer',
      customer({ metadata: { saleTransactionId: 'S-9' } }),
      [row('Pioneer', 'RX1001', { sales_receipt: 'S-9' })],
    ],
    [
      'Pioneer with a non-text sale',
      customer({ metadata: { saleTransactionId: 9 } }),
      [row('Pioneer', 'RX1001', { sales_receipt: '' })],
    ],
    ['Database', customer(), []],
    ['ScriptPro', customer(), []],
  ])('%s', async (label, who, rows) => {
    const software = label.split(' ')[0]
    const db = await openDb()
    await expect(db.insertShipment(order, who, selection(software), software)).resolves.toBeUndefined()
    expect(await shipments()).toEqual(rows)
  })

  it('passes a database failure on', async () => {
    const db = await openDb()
    sqlite.execute('DROP TABLE shipments')
    await expect(db.insertShipment(order, customer(), selection('Liberty'), 'Liberty')).rejects.toMatch(
      /^database error: no such table/,
    )
  })

  it('logs the record only with verbose logging, and never the customer', async () => {
    const db = await openDb()
    await db.insertShipment(order, customer(), selection('CustomQR'), 'CustomQR')
    expect(console.info).not.toHaveBeenCalled()
    await db.insertShipment(order, customer(), selection('CustomQR', { verboseLogging: true }), 'CustomQR')
    const lines = vi
      .mocked(console.info)
      .mock.calls.map((c) => c.join(' '))
      .join('\n')
    expect(lines).toContain('Attempting to save the following order into local database: ')
    expect(lines).not.toContain('Lovelace')
  })
})

describe('insertShipment for PioneerRx API', () => {
  const pioneerSettings = { apiUrl: 'https://prx.localhost/x', sharedKey: 'SHARED', apiUser: 'emp-7' }
  const pioneerCustomer = customer({ metadata: { saleTransactionId: 'SALE-1', saleReceiptNumber: 'R-1' } })
  const pioneerApi = selection('PioneerApi', pioneerSettings)

  function pioneer(answer: () => Promise<string>) {
    const sent: unknown[] = []
    const requests: PioneerRequests = {
      vendorKey: async () => 'VENDOR0001',
      headers: (shared, vendor) => ({ 'prx-timestamp': 't', 'prx-signature': `sig(${shared})`, 'prx-api-key': vendor }),
      baseParameters: (apiUser) => [{ Name: 'RequestedByEmployeeID', Value: apiUser }],
      payload: (MethodName, ParameterCollection) => ({ MethodName, Version: '1.0', ParameterCollection }),
      send: async (apiUrl, headers, payload) => (sent.push({ apiUrl, headers, payload }), answer()),
    }
    return { requests, sent }
  }

  it('adds the shipment to the sale, then records its shipment ID', async () => {
    const { requests, sent } = pioneer(async () => JSON.stringify({ results: [[], [{ shipmentID: 'SH-42' }]] }))
    const db = await openDb(requests)
    expect(await db.insertShipment(order, pioneerCustomer, pioneerApi, 'PioneerApi')).toBeUndefined()
    expect(sent).toEqual([
      {
        apiUrl: 'https://prx.localhost/x',
        headers: { 'prx-timestamp': 't', 'prx-signature': 'sig(SHARED)', 'prx-api-key': 'VENDOR0001' },
        payload: {
          MethodName: 'ShipmentAdd',
          Version: '1.0',
          ParameterCollection: [
            { Name: 'RequestedByEmployeeID', Value: 'emp-7' },
            { Name: 'ShipperName', Value: 'Lumo Overnight' },
            { Name: 'SaleTransactionID', Value: 'SALE-1' },
            { Name: 'TrackingNumber', Value: 'TRK-77' },
          ],
        },
      },
    ])
    expect(await shipments()).toEqual([
      expect.objectContaining({ pharmacy_software: 'PioneerApi', sale_transaction_id: 'SALE-1', shipment_id: 'SH-42' }),
    ])
  })

  it.each([
    [
      'no second result list',
      async () => JSON.stringify({ results: [[{ shipmentID: 'x' }]] }),
      'No results were found',
    ],
    ['an empty second list', async () => JSON.stringify({ results: [[], []] }), 'No results were found'],
    ['an answer that is not JSON', async () => '<html>', expect.stringContaining('JSON')],
    ['a refused request', () => Promise.reject('connection refused'), 'connection refused'],
  ])('with %s, still records the order without a shipment ID and returns the failure', async (_, answer, message) => {
    const db = await openDb(pioneer(answer).requests)
    const result = await db.insertShipment(order, pioneerCustomer, pioneerApi, 'PioneerApi')
    expect(result).toEqual({ status: 'error', error: { type: 'unknown', message } })
    expect(await shipments()).toEqual([
      expect.objectContaining({
        order_id: '4711',
        tracking_number: 'TRK-77',
        sale_transaction_id: 'SALE-1',
        shipment_id: null,
      }),
    ])
  })

  it('sends nothing and records nothing when the selection is another system', async () => {
    const { requests, sent } = pioneer(async () => '{}')
    const db = await openDb(requests)
    await db.insertShipment(order, pioneerCustomer, selection('Liberty'), 'PioneerApi')
    expect([sent, await shipments()]).toEqual([[], []])
  })
})

describe('prime and computer rows', () => {
  const seedPrime = (orderId: string, columns: Record<string, unknown> = {}) => {
    const all = { order_id: orderId, status: 0, ...columns }
    sqlite.execute(
      `INSERT INTO prime (${Object.keys(all)}) VALUES (${Object.keys(all).map(() => '?')})`,
      Object.values(all),
    )
  }
  const seedComputer = (ticket: string, columns: Record<string, unknown> = {}) => {
    const all = { ticket_number: ticket, status: 0, ...columns }
    sqlite.execute(
      `INSERT INTO computer (${Object.keys(all)}) VALUES (${Object.keys(all).map(() => '?')})`,
      Object.values(all),
    )
  }

  it('writes every field of a prime record and reads the same record back', async () => {
    seedPrime('P-1', { created_date: '2026-01-02' })
    const db = await openDb()
    const result = await db.updatePrimeOrderObject(primeRecord, false)
    expect(result).toEqual({ success: true, data: expect.objectContaining({ rowsAffected: 1 }) })
    expect(await db.fetchPrimeOrderById('P-1')).toEqual(primeRecord)
    expect(Object.keys((await db.fetchPrimeOrderById('P-1'))!)).toEqual(Object.keys(primeRecord))
  })

  it('writes every field of a computer record and reads the same record back', async () => {
    seedComputer('C-1')
    const db = await openDb()
    expect((await db.updateComputerOrderObject(computerRecord, false)).success).toBe(true)
    expect(await db.fetchComputerOrderById('C-1')).toEqual(computerRecord)
  })

  it('writes yes/no as 0/1, the form the backend writes and reads', async () => {
    seedPrime('P-1')
    seedComputer('C-1')
    const db = await openDb()
    await db.updatePrimeOrderObject(primeRecord, false)
    await db.updateComputerOrderObject(computerRecord, false)
    const flags = 'refrigerated, collection_signature_required, delivery_signature_required'
    expect(sqlite.select(`SELECT ${flags} FROM prime`)).toEqual([
      { refrigerated: 1, collection_signature_required: 0, delivery_signature_required: 1 },
    ])
    expect(sqlite.select(`SELECT ${flags} FROM computer`)).toEqual(sqlite.select(`SELECT ${flags} FROM prime`))
  })

  it.each([
    [1, true],
    ['1', true],
    ['true', true],
    [0, false],
    ['0', false],
    ['false', false],
    [null, false],
    ['yes', false],
  ])('reads a prime yes/no column holding %j as %s', async (stored, expected) => {
    seedPrime('P-1', { refrigerated: stored })
    const db = await openDb()
    expect((await db.fetchPrimeOrderById('P-1'))!.refrigerated).toBe(expected)
  })

  it('fails a computer fetch on a yes/no value outside 0 and 1', async () => {
    seedComputer('C-1')
    sqlite.execute('PRAGMA ignore_check_constraints = 1')
    sqlite.execute("UPDATE computer SET delivery_signature_required = 2 WHERE ticket_number = 'C-1'")
    const db = await openDb()
    await expect(db.fetchComputerOrdersByStatus(0)).rejects.toThrow(
      'Invalid SQLite boolean value for computer.delivery_signature_required: 2',
    )
  })

  it('reports an unknown prime order, but not an unknown computer ticket, as a failed update', async () => {
    const db = await openDb()
    expect(await db.updatePrimeOrderObject(primeRecord, false)).toEqual({
      success: false,
      data: 'Update failed: no order found with id P-1',
    })
    expect(await db.updateComputerOrderObject(computerRecord, false)).toEqual({
      success: true,
      data: expect.objectContaining({ rowsAffected: 0 }),
    })
  })

  it('answers a database failure of a whole-row update with the generic text', async () => {
    const db = await openDb()
    sqlite.execute('DROP TABLE computer')
    expect(await db.updateComputerOrderObject(computerRecord, true)).toEqual({
      success: false,
      data: 'Failed to update order',
    })
    expect(console.info).toHaveBeenCalledWith('UpdateComputerOrder error: ', expect.stringContaining('no such table'))
  })

  it('fetches by status and by ids, and runs no statement for no ids', async () => {
    for (const [id, status] of [
      ['A', 0],
      ['B', 1],
      ['C', 0],
      ['D', -1],
    ] as const)
      seedPrime(id, { status })
    for (const [id, status] of [
      ['T1', 1],
      ['T2', 1],
    ] as const)
      seedComputer(id, { status })
    const db = await openDb()
    const ids = (records: Array<{ orderId?: string; ticketNumber?: string }>) =>
      records.map((r) => r.orderId ?? r.ticketNumber)
    expect(ids(await db.fetchPrimeOrdersByStatus(0))).toEqual(['A', 'C'])
    expect(ids(await db.fetchPrimeOrdersByIds(['D', 'A', 'Z']))).toEqual(['A', 'D'])
    expect(ids(await db.fetchComputerOrdersByIds(['T2']))).toEqual(['T2'])
    expect(await db.fetchPrimeOrderById('Z')).toBeNull()
    const before = shell.calls.length
    expect([await db.fetchPrimeOrdersByIds([]), await db.fetchComputerOrdersByIds([])]).toEqual([[], []])
    expect(shell.calls.length).toBe(before)
  })

  it('updates single columns with the value first and the key last', async () => {
    seedPrime('P-1')
    seedComputer('C-1')
    const db = await openDb()
    await db.updatePrimeOrderStatus(1, 'P-1')
    await db.updatePrimeOrderTrackingNumber('TRK9', 'P-1')
    await db.updatePrimeOrderPriceSet('7', 'Same Day', 'P-1')
    await db.updateComputerOrderStatus(-1, 'C-1')
    await db.updateComputerOrderTrackingNumber('TRK8', 'C-1')
    expect(await db.updateComputerOrderPriceSet('8', 'Rush', 'C-1')).toEqual(
      expect.objectContaining({ rowsAffected: 1 }),
    )
    const cols = 'status, tracking_number, price_set_id, price_set_text'
    expect([...sqlite.select(`SELECT ${cols} FROM prime`), ...sqlite.select(`SELECT ${cols} FROM computer`)]).toEqual([
      { status: 1, tracking_number: 'TRK9', price_set_id: '7', price_set_text: 'Same Day' },
      { status: -1, tracking_number: 'TRK8', price_set_id: '8', price_set_text: 'Rush' },
    ])
  })
})
