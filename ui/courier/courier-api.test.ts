import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { CustomerData } from './pharmacy-records'
import { AppSettings } from '../settings/app-settings'
import { installFakeShell, type FakeShell, type HttpAnswer, type HttpRequest } from '../shell/testing/fake-shell'
import { CourierApi, orderTimeoutMessage } from './courier-api'
import type { CourierOrder } from './courier-order'
import type { CustomerForm, PriceSet, ShipmentForm } from './courier-types'
import { buildOrderDescription, buildOrderRecord } from './order-record'
import { migratedDatabase } from '../shell/testing/sqlite-service'
import { initAppDb } from './app-db'

let shell: FakeShell

function courier(answer: (request: HttpRequest) => HttpAnswer | Promise<HttpAnswer>) {
  shell = installFakeShell({ http: answer })
}
const json = (status: number, body: unknown, statusText = ''): HttpAnswer => ({
  status,
  statusText,
  body: JSON.stringify(body),
})

beforeEach(() => {
  AppSettings.resetCurrent()
  AppSettings.current.courier = { apiUrl: 'https://api.localhost:8443', apiKey: 'KEY-1' }
  AppSettings.current.location = {
    company: 'Main Pharmacy',
    address1: '100 Elm Street',
    suite: '',
    city: 'Austin',
    state: 'TX',
    zipCode: '73301',
    contact: 'Pat Pharmacist',
    phoneNumber: '512-555-0100',
  }
  vi.spyOn(console, 'info').mockImplementation(() => {})
})

afterEach(() => {
  shell?.uninstall()
  vi.useRealTimers()
  vi.restoreAllMocks()
})

describe('request', () => {
  it('sends the path after the base URL as typed, with the API key and JSON content type', async () => {
    courier(() => json(200, { ok: 1 }))
    AppSettings.current.courier.apiUrl = 'https://api.localhost:8443/'
    await expect(CourierApi.request('/api/PriceSets')).resolves.toEqual({ status: 'success', data: { ok: 1 } })
    expect(shell.httpRequests).toEqual([
      {
        method: 'GET',
        url: 'https://api.localhost:8443//api/PriceSets',
        headers: { 'content-type': 'application/json', apikey: 'KEY-1' },
        body: '',
      },
    ])
  })

  it.each<[string, () => HttpAnswer | Promise<HttpAnswer>, { status: number; message: unknown; sent?: true }]>([
    [
      '401 with a Message',
      () => json(401, { Message: 'Invalid API key' }, 'Unauthorized'),
      { status: 401, message: 'Invalid API key' },
    ],
    [
      '401 with an empty Message',
      () => json(401, { Message: '' }, 'Unauthorized'),
      { status: 401, message: 'Unauthorized' },
    ],
    [
      '500 with JSON but no Message',
      () => json(500, { error: 'x' }, 'Internal Server Error'),
      { status: 500, message: 'Internal Server Error' },
    ],
    [
      '500 with a text body',
      () => ({ status: 500, statusText: 'Internal Server Error', body: 'boom' }),
      { status: 0, message: expect.stringContaining('JSON') },
    ],
    [
      'an error with an empty body',
      () => ({ status: 502, statusText: 'Bad Gateway', body: '' }),
      { status: 0, message: expect.stringContaining('JSON') },
    ],
    [
      'a success that is not JSON',
      () => ({ status: 200, body: '<html>' }),
      { status: 0, message: expect.stringContaining('JSON'), sent: true },
    ],
    [
      'a network failure before sending',
      () => Promise.reject('error sending request: connection refused'),
      { status: 0, message: 'Network Error' },
    ],
    [
      'a failure after the request was sent',
      () => Promise.reject({ message: 'Recv failure: Connection reset by peer', sent: true }),
      { status: 0, message: 'The connection to the courier broke before its answer came.', sent: true },
    ],
  ])('maps %s to its CourierError', async (_, answer, error) => {
    courier(answer)
    await expect(CourierApi.request('/api/Orders')).resolves.toEqual({ status: 'error', error })
  })

  it('reads the settings afresh on every call', async () => {
    courier(() => json(200, []))
    await CourierApi.getZipCodes()
    AppSettings.current.courier = { apiUrl: 'https://other.localhost', apiKey: 'KEY-2' }
    await CourierApi.getZipCodes()
    expect(shell.httpRequests.map((r) => [r.url, r.headers.apikey])).toEqual([
      ['https://api.localhost:8443/api/ServiceAreas', 'KEY-1'],
      ['https://other.localhost/api/ServiceAreas', 'KEY-2'],
    ])
  })
})

describe('getServiceLevels', () => {
  const level = (Name: string, ServiceLevel: string, ID: unknown = Name): PriceSet => ({ ID, Name, ServiceLevel })

  it.each([
    [
      'drops only the exact Name "Pickup"',
      [level('Pickup', 'Next Day'), level('pickup', 'Same Day'), level('Rush', 'Rush')],
      ['pickup', 'Rush'],
    ],
    [
      'puts next-day levels first, keeping the order inside each kind',
      [level('a', 'Same Day'), level('b', 'Next Day Early'), level('c', 'NEXT DAY'), level('d', 'Two Day')],
      ['b', 'c', 'a', 'd'],
    ],
    ['answers an empty list as an empty list', [], []],
  ])('%s', async (_, levels, names) => {
    courier(() => json(200, levels))
    const result = await CourierApi.getServiceLevels()
    expect(result.status === 'success' && result.data.map((l) => l.Name)).toEqual(names)
  })

  it('passes an error on unchanged', async () => {
    courier(() => json(403, { Message: 'No access' }))
    expect(await CourierApi.getServiceLevels()).toEqual({
      status: 'error',
      error: { status: 403, message: 'No access' },
    })
  })
})

describe('checkZipCode', () => {
  it.each(['75001', '75001-1234'])('asks about %s', async (zip) => {
    courier(() => json(200, true))
    expect(await CourierApi.checkZipCode(zip)).toEqual({ status: 'success', data: true })
    expect(shell.httpRequests.map((r) => r.url)).toEqual([`https://api.localhost:8443/api/ServiceAreas/${zip}`])
  })

  it.each(['', '7500', '750011', '75001/../../Orders', '75001?x=1', '75001#', ' 75001', '75001-12'])(
    'sends nothing for %j and counts it as not served',
    async (zip) => {
      courier(() => json(200, true))
      expect(await CourierApi.checkZipCode(zip)).toEqual({ status: 'success', data: false })
      expect(shell.httpRequests).toEqual([])
    },
  )
})

const customerForm: CustomerForm = {
  firstName: 'Ada',
  lastName: 'Lovelace',
  address: '1 Main St',
  city: 'Dallas',
  state: 'TX',
  zipCode: '75001',
  phone: '214-555-0199',
  email: 'ada@example.com',
  company: 'Analytical Ltd',
}
const shipmentForm: ShipmentForm = {
  serviceType: 42,
  numberOfPackages: '2',
  declaredValue: 12.5,
  extraPrescriptions: ['RX1002', 'RX1003'],
  specialInstructions: 'Back door',
  description: 'Insulin',
  signatureRequired: true,
  needsRefrigeration: true,
}
const found = { searchedValue: 'RX1001' } as CustomerData

describe('buildOrderRecord', () => {
  it('builds the whole record, keys in the courier order', () => {
    const record = buildOrderRecord(customerForm, shipmentForm, found)
    expect(JSON.stringify(record)).toBe(
      JSON.stringify({
        RequestedBy: 'Main Pharmacy',
        Description: 'This order contains: RX1001 RX1002 RX1003  / Insulin',
        Comments: 'Contains 2 packages. Back door',
        ReferenceNumber: '',
        PriceSet: 42,
        Refrigerated: true,
        DeclaredValue: 12.5,
        CollectionLocation: {
          ContactName: 'Pat Pharmacist',
          CompanyName: 'Main Pharmacy',
          AddressLine1: '100 Elm Street',
          AddressLine2: ' ',
          City: 'Austin',
          State: 'TX',
          PostalCode: '73301',
          Country: 'United States',
          Comments: '',
          Email: '',
          Phone: '512-555-0100',
          Category: '',
          LatitudeLongitude: '',
        },
        DeliveryLocation: {
          ContactName: 'Ada Lovelace',
          CompanyName: 'Analytical Ltd',
          AddressLine1: '1 Main St',
          AddressLine2: '',
          City: 'Dallas',
          State: 'TX',
          PostalCode: '75001',
          Country: 'United States',
          Comments: '',
          Email: 'ada@example.com',
          Phone: '214-555-0199',
          Category: '',
          LatitudeLongitude: '',
        },
        CollectionSignatureRequired: false,
        DeliverySignatureRequired: true,
        SuppressUserNotification: false,
      }),
    )
  })

  const address120 = 'A'.repeat(49) + 'B'.repeat(50) + 'C'.repeat(21)
  it.each<
    [
      string,
      Partial<ShipmentForm>,
      Partial<CustomerForm>,
      Record<string, string>,
      (r: CourierOrder) => unknown,
      unknown,
    ]
  >([
    [
      'no extras and no description',
      { extraPrescriptions: [], description: '' },
      {},
      {},
      (r) => r.Description,
      'This order contains: RX1001  / ',
    ],
    [
      'empty special instructions',
      { specialInstructions: '', numberOfPackages: '1' },
      {},
      {},
      (r) => r.Comments,
      'Contains 1 packages. ',
    ],
    ['declared value ""', { declaredValue: '' }, {}, {}, (r) => r.DeclaredValue, 0],
    ['declared value 0', { declaredValue: 0 }, {}, {}, (r) => r.DeclaredValue, 0],
    ['no declared value', { declaredValue: undefined }, {}, {}, (r) => r.DeclaredValue, 0],
    [
      'a 120-character delivery address',
      {},
      { address: address120 },
      {},
      (r) => [r.DeliveryLocation.AddressLine1, r.DeliveryLocation.AddressLine2],
      ['A'.repeat(49), 'B'.repeat(50)],
    ],
    [
      'a long pickup address with a suite',
      {},
      {},
      { address1: address120, suite: '4B' },
      (r) => r.CollectionLocation.AddressLine2,
      `${'B'.repeat(50)} Suite 4B`,
    ],
    [
      'a short pickup address with a suite',
      {},
      {},
      { suite: '4B' },
      (r) => r.CollectionLocation.AddressLine2,
      ' Suite 4B',
    ],
    ['an empty last name', {}, { lastName: '' }, {}, (r) => r.DeliveryLocation.ContactName, 'Ada '],
    [
      'texts with blanks around them',
      { description: ' x ' },
      { city: ' Dallas ' },
      {},
      (r) => [r.Description.slice(-6), r.DeliveryLocation.City],
      [' /  x ', ' Dallas '],
    ],
  ])('%s', (_, shipment, form, location, pick, expected) => {
    Object.assign(AppSettings.current.location, location)
    expect(pick(buildOrderRecord({ ...customerForm, ...form }, { ...shipmentForm, ...shipment }, found))).toEqual(
      expected,
    )
  })

  it('opens the description with the searched value and each extra, each followed by a space', () => {
    expect(buildOrderDescription('RX1001', ['RX1002', 'RX1003'])).toBe('This order contains: RX1001 RX1002 RX1003 ')
  })
})

describe('booking', () => {
  let sqlite: ReturnType<typeof migratedDatabase>
  const key = { pharmacySoftware: 'PrimeRX', orderRef: 'PX1', customer: '' }
  const attempts = () =>
    sqlite.handlers['plugin:sql|select']({
      db: 'sqlite:verudoraz-evoruduz.db',
      query: 'SELECT order_ref, request_body, courier_order_id FROM courier_attempts',
      values: [],
    }) as Array<Record<string, unknown>>

  // The courier, with the page's local database behind the same shell.
  function bookingCourier(answer: (request: HttpRequest) => HttpAnswer | Promise<HttpAnswer>) {
    shell = installFakeShell({ commands: sqlite.handlers, http: answer })
  }

  beforeEach(async () => {
    sqlite = migratedDatabase()
    shell = installFakeShell({ commands: sqlite.handlers })
    await initAppDb()
  })
  afterEach(() => sqlite.close())

  it('records the attempt with the request body before posting the built record', async () => {
    let recordedFirst: unknown
    bookingCourier(() => {
      recordedFirst = attempts()
      return json(200, { ID: 9, TrackingNumber: 'TRK9' })
    })
    const result = await CourierApi.createShipment(customerForm, shipmentForm, found, true, key)
    expect(result).toEqual({ status: 'success', data: { ID: 9, TrackingNumber: 'TRK9' } })
    const record = buildOrderRecord(customerForm, shipmentForm, found)
    expect(shell.httpRequests.map((r) => [r.method, r.url, r.body])).toEqual([
      ['POST', 'https://api.localhost:8443/api/Orders', JSON.stringify(record)],
    ])
    expect(recordedFirst).toEqual([{ order_ref: 'PX1', request_body: JSON.stringify(record), courier_order_id: null }])
    expect(JSON.stringify(vi.mocked(console.info).mock.calls)).not.toMatch(/Ada|Lovelace/)
  })

  // What stays recorded is what the courier may have: the caller clears it once the answer is stored.
  it.each<[string, () => HttpAnswer | Promise<HttpAnswer>, Record<string, unknown> | 'success', unknown[]]>([
    ['a booked order', () => json(200, { ID: 9, TrackingNumber: 'TRK9' }), 'success', [null]],
    ['a 500', () => json(500, { Message: 'Server down' }), { status: 500, message: 'Server down' }, []],
    [
      'a refused connection',
      () => Promise.reject("Couldn't connect to server"),
      { status: 0, message: 'Network Error' },
      [],
    ],
    [
      'a reset after sending',
      () => Promise.reject({ message: 'Connection reset by peer', sent: true }),
      {
        status: 0,
        message: expect.stringMatching(/broke before its answer came\. The order may already exist/),
        sent: true,
      },
      [null],
    ],
    [
      'a cut answer',
      () => ({ status: 200, body: '{"ID": 9, "Track' }),
      { status: 0, message: expect.stringMatching(/could not be read.*may already exist/), sent: true },
      [null],
    ],
    [
      'an answer without a tracking number',
      () => json(200, { ID: 9, TrackingNumber: '' }),
      {
        status: 200,
        message: expect.stringMatching(/booked order 9 but sent no tracking number/),
        sent: true,
        courierOrderId: '9',
      },
      ['9'],
    ],
    [
      'an answer without an ID',
      () => json(200, { TrackingNumber: 'TRK9' }),
      { status: 200, message: expect.stringMatching(/named no order.*may already exist/), sent: true },
      [null],
    ],
  ])('%s', async (_, answer, outcome, standing) => {
    bookingCourier(answer)
    const result = await CourierApi.createShipmentWithRecord(
      buildOrderRecord(customerForm, shipmentForm, found),
      false,
      key,
    )
    if (outcome === 'success') expect(result.status).toBe('success')
    else expect(result).toEqual({ status: 'error', error: outcome })
    expect(attempts().map((a) => a.courier_order_id)).toEqual(standing)
  })

  it('sends nothing when the attempt cannot be recorded', async () => {
    bookingCourier(() => json(200, { ID: 9, TrackingNumber: 'TRK9' }))
    sqlite.handlers['plugin:sql|execute']({
      db: 'sqlite:verudoraz-evoruduz.db',
      query: 'DROP TABLE courier_attempts',
      values: [],
    })
    const result = await CourierApi.createShipmentWithRecord(
      buildOrderRecord(customerForm, shipmentForm, found),
      false,
      key,
    )
    expect(result).toEqual({
      status: 'error',
      error: { status: 0, message: expect.stringMatching(/^The order was not sent/) },
    })
    expect(shell.httpRequests).toEqual([])
  })

  it('throws before sending anything without a found customer', async () => {
    bookingCourier(() => json(200, {}))
    await expect(
      CourierApi.createShipment(customerForm, shipmentForm, undefined as unknown as CustomerData, false, key),
    ).rejects.toThrow()
    expect(shell.httpRequests).toEqual([])
  })

  it('posts a finished record unchanged', async () => {
    bookingCourier(() => json(200, { ID: 1 }))
    const record = buildOrderRecord(customerForm, shipmentForm, found)
    await CourierApi.createShipmentWithRecord(record, true, key)
    expect(shell.httpRequests[0].body).toBe(JSON.stringify(record))
  })

  it('gives up on a courier that does not answer within 60 s, saying the order may exist', async () => {
    vi.useFakeTimers()
    bookingCourier(() => new Promise(() => {}))
    const pending = CourierApi.createShipmentWithRecord(buildOrderRecord(customerForm, shipmentForm, found), false, key)
    await vi.advanceTimersByTimeAsync(59_999)
    let settled = false
    void pending.then(() => (settled = true))
    await vi.advanceTimersByTimeAsync(0)
    expect(settled).toBe(false)
    await vi.advanceTimersByTimeAsync(1)
    expect(await pending).toEqual({ status: 'error', error: { status: 0, message: orderTimeoutMessage, sent: true } })
    expect(orderTimeoutMessage).toMatch(/may already exist/)
    expect(attempts()).toHaveLength(1)
  })
})
