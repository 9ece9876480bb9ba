import { createHash } from 'node:crypto'
import { afterEach, describe, expect, it } from 'vitest'
import { defaultPioneerApiSettings, type PioneerApiPharmacySettings } from '../settings/model'
import { fakeVendorKey, installFakeShell } from '../shell/testing/fake-shell'
import { PioneerApiPlugin, pioneerApiCustomer } from './pioneer-api'
import { logLines } from './testing/sql-adapter-fixtures'

let shell: ReturnType<typeof installFakeShell> | undefined
afterEach(() => shell?.uninstall())

const SHARED = 'Shared-Key-71ZQ'
const settings = (overrides: Partial<PioneerApiPharmacySettings> = {}): PioneerApiPharmacySettings => ({
  ...defaultPioneerApiSettings(),
  apiUrl: ' https://rx.example.com/portal/ ',
  apiUser: 'emp-7',
  sharedKey: SHARED,
  ...overrides,
})

type Sent = {
  requestUrl: string
  headers: Record<string, string>
  body: { MethodName: string; ParameterCollection: unknown[] }
}

const address = {
  patientFullNameFirstThenLast: 'MARY ANN SMITH',
  patientCityStateZip: 'SPRINGFIELD, IL 62704',
  patientAddress: '9 Elm St',
  patientPhone: '2175550100',
  barcode: 'B-0012',
  saleTransactionID: 90017,
  saleReceiptNumber: 'R-5512',
  deliveryShopperID: null,
  useDeclaredValue: 25,
}

function pioneer(answers: { test?: string; search?: unknown; address?: unknown } = {}) {
  const sent: Sent[] = []
  const tests: Record<string, unknown>[] = []
  const text = (a: unknown) => (typeof a === 'string' ? a : JSON.stringify(a))
  shell = installFakeShell({
    commands: {
      test_pioneer_connection: (args) => (tests.push(args), answers.test ?? 'true'),
      handle_pioneer_api_request: (args) => {
        const body = JSON.parse(args.payloadString as string)
        sent.push({ requestUrl: args.requestUrl as string, headers: args.headers as Record<string, string>, body })
        return text(
          body.MethodName === 'SaleTransactionSearch'
            ? (answers.search ?? {
                results: { saleTransactionSearchResults: [{ saleTransactionID: 90017 }, { saleTransactionID: 1 }] },
              })
            : (answers.address ?? {
                results: { saleTransactionAddressGet: [address, { ...address, barcode: 'other' }] },
              }),
        )
      },
    },
  })
  return { sent, tests }
}

async function ready(answers: Parameters<typeof pioneer>[0] = {}, overrides: Partial<PioneerApiPharmacySettings> = {}) {
  const peer = pioneer(answers)
  const plugin = new PioneerApiPlugin()
  expect(await plugin.initialize(settings(overrides), {} as never)).toEqual({ status: 'success', data: undefined })
  return { plugin, ...peer }
}

describe('PioneerRx API initialisation', () => {
  it('tests the connection with the shared key as apiKey, the vendor key as privateKey, and the origin', async () => {
    const { tests } = await ready()
    expect(tests).toEqual([{ apiKey: SHARED, privateKey: fakeVendorKey, baseUrl: 'https://rx.example.com' }])
  })

  it.each([
    [
      'an answer other than exactly "true"',
      { test: 'true\n' },
      settings(),
      { type: 'unknown', message: 'true\n' },
      true,
    ],
    [
      'a plain-http address',
      {},
      settings({ apiUrl: 'http://rx.example.com' }),
      { type: 'validation', message: 'Pioneer API URL must use HTTPS' },
      false,
    ],
    ['an address that is no URL', {}, settings({ apiUrl: 'rx.example.com' }), { type: 'validation' }, false],
  ])('fails on %s', async (_case, answers, given, error, keepsSettings) => {
    const { tests, sent } = pioneer(answers)
    const plugin = new PioneerApiPlugin()
    const result = await plugin.initialize(given, {} as never)
    expect(result).toMatchObject({ status: 'error', error })
    if (!keepsSettings) expect(tests).toEqual([])
    const search = await plugin.searchCustomer('B-0012')
    expect(search.status === 'error' && search.error.message === 'Plugin not initialized').toBe(!keepsSettings)
    expect(sent.length > 0).toBe(keepsSettings)
  })

  it.each([
    [{ apiUrl: '  ' }, 'Pioneer API URL is required'],
    [{ apiUrl: 'not a url' }, 'Pioneer API URL must be a valid host URL'],
    [{ apiUrl: 'http://rx.example.com' }, 'Pioneer API URL must use HTTPS'],
    [{ apiUser: '' }, 'Pioneer API User is required'],
    [{ sharedKey: ' ' }, 'Pioneer shared key is required'],
  ])('validateSettings refuses %j: %s', async (overrides, message) => {
    expect(await new PioneerApiPlugin().validateSettings(settings(overrides))).toEqual({
      status: 'error',
      error: { type: 'validation', message },
    })
  })
})

describe('PioneerRx API search', () => {
  it('looks up the sale, then its address, each request signed anew', async () => {
    const { plugin, sent } = await ready()
    const found = await plugin.searchCustomer(' B-0012 ')
    expect(found).toEqual({
      status: 'success',
      data: {
        firstName: 'MARY',
        lastName: 'SMITH',
        address: '9 Elm St',
        city: 'SPRINGFIELD',
        state: 'IL',
        zipCode: '62704',
        phone: '2175550100',
        email: '',
        company: '',
        pharmacyReferenceId: 'B-0012',
        searchedValue: 'B-0012',
        metadata: { saleTransactionId: 90017, saleReceiptNumber: 'R-5512', deliveryShopperId: null, declaredValue: 25 },
      },
    })
    expect(sent.map((s) => [s.requestUrl, s.body])).toEqual([
      [
        'https://rx.example.com/api/enterprise/method/process',
        {
          MethodName: 'SaleTransactionSearch',
          Version: '1.0',
          ParameterCollection: [
            { Name: 'RequestedByEmployeeID', Value: 'emp-7' },
            { Name: 'ReceiptBarcode', Value: ' B-0012 ' },
          ],
        },
      ],
      [
        'https://rx.example.com/api/enterprise/method/process',
        {
          MethodName: 'SaleTransactionAddressGet',
          Version: '1.0',
          ParameterCollection: [
            { Name: 'RequestedByEmployeeID', Value: 'emp-7' },
            { Name: 'ReturnAddressTypeID', Value: '1' },
            { Name: 'SaleTransactionID', Value: 90017 },
          ],
        },
      ],
    ])
    for (const { headers } of sent) {
      const signed = Buffer.from(headers['prx-timestamp'] + SHARED, 'utf16le')
      expect(headers['prx-signature']).toBe(createHash('sha512').update(signed).digest('base64'))
      expect(headers['prx-api-key']).toBe(fakeVendorKey)
    }
  })

  it.each([
    ['no sale transaction', { search: { results: { saleTransactionSearchResults: [] } } }, 'No results were found', 1],
    ['an error answer to the search', { search: { errorMessage: 'Denied' } }, 'No results were found', 1],
    ['no address', { address: { results: null } }, 'No address information found', 2],
  ])('answers %s as "%s"', async (_case, answers, message, requests) => {
    const { plugin, sent } = await ready(answers)
    expect(await plugin.searchCustomer('B-0012')).toEqual({ status: 'error', error: { type: 'unknown', message } })
    expect(sent).toHaveLength(requests)
  })

  it.each([
    ['an answer that is no JSON', { search: 'Service Unavailable' }],
    [
      'an address without a name',
      { address: { results: { saleTransactionAddressGet: [{ patientCityStateZip: 'X' }] } } },
    ],
  ])('throws an error with a message on %s', async (_case, answers) => {
    const { plugin } = await ready(answers)
    await expect(plugin.searchCustomer('B-0012')).rejects.toThrow(Error)
  })

  it.each([
    ['JOHN Q PUBLIC', 'SPRINGFIELD, IL 62704', ['JOHN', 'PUBLIC', 'SPRINGFIELD', 'IL', '62704']],
    ['CHER', 'AUSTIN,TX 78701', ['CHER', 'CHER', 'AUSTIN', 'TX', '78701']],
    ['A B', 'AUSTIN, TX', ['A', 'B', 'AUSTIN', 'TX', '']],
    ['A B', 'AUSTIN TX 78701', ['A', 'B', 'AUSTIN TX 78701', '', '']],
    ['A B', 'AUSTIN, TX  78701', ['A', 'B', 'AUSTIN', 'TX', '']],
  ])('%j / %j read as first, last, city, state, ZIP %j', (name, cityStateZip, parts) => {
    const c = pioneerApiCustomer({ ...address, patientFullNameFirstThenLast: name, patientCityStateZip: cityStateZip })
    expect([c.firstName, c.lastName, c.city, c.state, c.zipCode]).toEqual(parts)
  })

  it('never logs the shared key, the vendor key or a signature, verbose logging on', async () => {
    const { plugin, sent } = await ready({ address: { errorMessage: 'Nope' } }, { verboseLogging: true })
    await plugin.searchCustomer('B-0012')
    const log = (await logLines(shell!)).join('\n')
    expect(log).toContain('No address info found for saleTransactionID 90017')
    for (const secret of [SHARED, fakeVendorKey, ...sent.map((s) => s.headers['prx-signature'])])
      expect(log).not.toContain(secret)
  })
})
