import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { CustomQRPlugin } from '../adapters/custom-qr'
import type { PharmacyPlugin, PluginResult } from '../adapters/plugin'
import { pluginRegistry } from '../adapters/registry'
import { AppSettings } from '../settings/app-settings'
import { defaultSettings, type StoredSettings } from '../settings/model'
import { installFakeShell, type FakeShell, type HttpAnswer, type HttpRequest } from '../shell/testing/fake-shell'
import { migratedDatabase } from '../shell/testing/sqlite-service'
import { fakePlugin } from '../shell/testing/fake-plugin'
import { recordToasts } from '../shell/testing/toasts'
import { initAppDb } from './app-db'
import DirectShipView from './DirectShipView.vue'

const levels = [
  { ID: 7, Name: 'Standard', ServiceLevel: 'Standard' },
  { ID: 9, Name: 'Next', ServiceLevel: 'Next Day' },
]
const qr = 'RX42|Ann|Lee|1 Main St|Austin|TX|73301|512-555-0100'

type Courier = { levels: HttpAnswer; zip: HttpAnswer; order: HttpAnswer | (() => Promise<HttpAnswer>) }
let courier: Courier
let printAnswer: unknown
let shell: FakeShell
let sqlite: ReturnType<typeof migratedDatabase>
let wrapper: VueWrapper
let toasts: ReturnType<typeof recordToasts>

const json = (body: unknown, status = 200): HttpAnswer => ({ status, body: JSON.stringify(body) })

function answer(request: HttpRequest): HttpAnswer | Promise<HttpAnswer> {
  if (request.url.endsWith('/api/PriceSets')) return courier.levels
  if (request.url.includes('/api/ServiceAreas/')) return courier.zip
  if (request.url.endsWith('/api/Orders')) return typeof courier.order === 'function' ? courier.order() : courier.order
  return { status: 404 }
}

function settingsFor(selection: string, pharmacySettings: Record<string, unknown>): StoredSettings {
  const s = defaultSettings()
  s.pharmacy = { currentSelection: selection, settings: pharmacySettings } as StoredSettings['pharmacy']
  s.courier = { apiUrl: 'http://127.0.0.1:9', apiKey: 'KEY' }
  s.location = {
    address1: '9 Depot Rd',
    company: 'Main Pharmacy',
    city: 'Austin',
    state: 'TX',
    zipCode: '73301',
    contact: 'Bo',
    phoneNumber: '512-555-0199',
  }
  s.printer = { selectedPrinter: 'Zebra' }
  return s
}

async function show(
  plugin: PharmacyPlugin = new CustomQRPlugin(),
  selection = 'CustomQR',
  pharmacySettings: Record<string, unknown> = qrSettings,
) {
  AppSettings.setCurrent(settingsFor(selection, pharmacySettings))
  await plugin.initialize(pharmacySettings, { settings: AppSettings.current })
  pluginRegistry.register(plugin)
  pluginRegistry.setActive(plugin)
  wrapper = mount(DirectShipView, { attachTo: document.body })
  await flushPromises()
}

const qrSettings = {
  delimiterSelect: '3',
  verboseLogging: false,
  uniqueIdentifierPosition: 1,
  firstNamePosition: 2,
  lastNamePosition: 3,
  addressOnePosition: 4,
  cityPosition: 5,
  statePosition: 6,
  zipCodePosition: 7,
  phonePosition: 8,
}

const value = (id: string) => (wrapper.find(`#${id}`).element as HTMLInputElement).value
const orderPosts = () => shell.httpRequests.filter((r) => r.url.endsWith('/api/Orders'))
const zipChecks = () =>
  shell.httpRequests.filter((r) => r.url.includes('/api/ServiceAreas/')).map((r) => r.url.split('/').pop())
const jobs = () => shell.commandsCalled('print_pdf').map((m) => (m.args as { copies: number }).copies)
const shipments = () => sqlite.select('select pharmacy_software, tracking_number, pharmacy_reference from shipments')
const attempts = () =>
  sqlite.select('select pharmacy_software, order_ref, customer, courier_order_id from courier_attempts')
const firstError = () =>
  toasts()
    .filter(([kind]) => kind === 'error')
    .map(([, text]) => String(text))[0]
const notice = () => wrapper.find('[data-testid="standing-attempt"]')

async function search(text: string) {
  await wrapper.find('#barcode_search').setValue(text)
  await wrapper.find('#barcode_search').trigger('keyup', { key: 'Enter' })
  await flushPromises()
}

async function create() {
  await wrapper.find('#createShipment').trigger('click')
  await flushPromises()
}

// A scanner types fast into the page with nothing focused.
async function scan(text: string) {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] })
  ;(document.activeElement as HTMLElement | null)?.blur()
  for (const key of text) window.dispatchEvent(new KeyboardEvent('keydown', { key }))
  vi.advanceTimersByTime(150)
  vi.useRealTimers()
  await flushPromises()
}

// The label code loads on the first print; loaded here, a print ends within one flushPromises.
beforeAll(() => import('../label/label-pdf'))

beforeEach(async () => {
  courier = {
    levels: json(levels),
    zip: json(true),
    order: json({ ID: 501, TrackingNumber: 'TRK501' }),
  }
  printAnswer = { status: 'success', data: null }
  sqlite = migratedDatabase()
  shell = installFakeShell({ http: answer, commands: { ...sqlite.handlers, print_pdf: () => printAnswer } })
  vi.stubGlobal('fetch', async () => new Response('', { status: 404 }))
  for (const method of ['info', 'error', 'warn'] as const) vi.spyOn(console, method).mockImplementation(() => {})
  pluginRegistry.clear()
  await initAppDb()
  toasts = recordToasts()
})

afterEach(() => {
  wrapper?.unmount()
  shell.uninstall()
  sqlite.close()
  vi.useRealTimers()
  vi.restoreAllMocks()
  vi.unstubAllGlobals()
  document.body.innerHTML = ''
})

describe('DirectShipView with the custom QR adapter', () => {
  // The next-day level comes first and is booked when none is chosen.
  it('fills the form from a scan, books once, records, prints one job with the package count and clears', async () => {
    await show()
    await scan(qr)
    expect([value('firstName'), value('lastName'), value('address'), value('zipCode'), value('phone')]).toEqual([
      'Ann',
      'Lee',
      '1 Main St',
      '73301',
      '512-555-0100',
    ])
    expect(value('barcode_search')).toBe('')
    expect(zipChecks()).toEqual(['73301'])

    await scan('RX43|more')
    expect(wrapper.findAll('[data-testid="extra-prescription"]').map((t) => t.text())).toEqual(['RX43|more'])
    await scan('RX43|more')
    expect(wrapper.findAll('[data-testid="extra-prescription"]')).toHaveLength(1)

    await create()
    expect(orderPosts()).toHaveLength(1)
    const order = JSON.parse(orderPosts()[0].body)
    expect(order).toMatchObject({ PriceSet: 9, Description: `This order contains: ${qr} RX43|more  / ` })
    expect(shipments()).toEqual([
      { pharmacy_software: 'CustomQR', tracking_number: 'TRK501', pharmacy_reference: 'RX42' },
    ])
    expect(jobs()).toEqual([1])
    expect(toasts()).toContainEqual(['success', 'Order has been created'])
    expect(value('firstName')).toBe('')

    await scan(qr)
    expect(value('firstName')).toBe('Ann')
  })

  it('blocks creation for an unserved ZIP until a later check clears it', async () => {
    courier.zip = json(false)
    await show()
    await search(qr)
    expect(toasts()).toContainEqual(['error', '73301 is not in your service area.'])
    await create()
    expect(wrapper.find('#zipCode-message').text()).toBe('73301 is not in your service area.')
    expect(orderPosts()).toHaveLength(0)

    courier.zip = json(true)
    await wrapper.find('#zipCode').setValue('73302')
    await wrapper.find('#zipCode').trigger('blur')
    await flushPromises()
    await create()
    expect(orderPosts()).toHaveLength(1)
  })

  it.each([
    ['a text of spaces', '   ', 'Please enter a search query'],
    ['a code without the delimiter', 'RX42,Ann', 'Barcode does not match the configured delimiter'],
  ])('shows the search error for %s and keeps the form', async (_, text, message) => {
    await show()
    await search(qr)
    await search(text)
    expect(wrapper.find('[role="alert"]').text()).toBe(message)
    expect(value('firstName')).toBe('Ann')
  })

  it('refuses to book without loaded service levels', async () => {
    courier.levels = json({ Message: 'down' }, 500)
    await show()
    expect(toasts()).toContainEqual(['error', 'Service levels could not be retrieved. Please try again'])
    await search(qr)
    await create()
    expect(orderPosts()).toHaveLength(0)
    expect(toasts()).toContainEqual([
      'error',
      'No service levels are loaded. Please refresh service levels and try again.',
    ])
    expect(wrapper.find('#createShipment').attributes('disabled')).toBeUndefined()
  })

  it('keeps the form and books nothing when the courier refuses', async () => {
    courier.order = json({ Message: 'Invalid API key' }, 401)
    await show()
    await search(qr)
    await create()
    expect(toasts()).toContainEqual(['error', 'Failed to create in courier order: Invalid API key'])
    expect(shipments()).toEqual([])
    expect(value('firstName')).toBe('Ann')
    courier.order = json({ ID: 502, TrackingNumber: 'TRK502' })
    await create()
    expect(orderPosts()).toHaveLength(2)
    expect(shipments()).toHaveLength(1)
  })

  it.each([
    ['the local record', 'Shipment creation failed: database error', 0],
    ['the write-back', 'Pharmacy system offline', 1],
    ['the printer', 'Printer not found Zebra', 1],
  ])('resumes after %s fails without booking again', async (step, message, rowsAfterFailure) => {
    let writeBack: PluginResult = { status: 'success', data: undefined }
    const plugin = new CustomQRPlugin()
    plugin.afterShipmentCreated = async () => writeBack
    if (step === 'the local record') sqlite.execute('drop table shipments')
    if (step === 'the write-back') writeBack = { status: 'error', error: { type: 'unknown', message } }
    if (step === 'the printer') printAnswer = { status: 'error', error: { type: 'printFailed', message } }
    await show(plugin)
    await search(qr)
    await create()
    expect(firstError()).toContain(message)
    expect(wrapper.find('[data-testid="booked-order"]').text()).toContain('TRK501')
    expect(wrapper.find('#createShipment').attributes('disabled')).toBeUndefined()
    expect(value('firstName')).toBe('Ann')
    if (step !== 'the local record') expect(shipments()).toHaveLength(rowsAfterFailure)

    if (step === 'the local record')
      sqlite.execute(
        'create table shipments (id integer primary key, order_id text, pharmacy_software text, tracking_number text, pharmacy_reference text, sales_receipt text)',
      )
    writeBack = { status: 'success', data: undefined }
    printAnswer = { status: 'success', data: null }
    await create()
    expect(orderPosts()).toHaveLength(1)
    expect(shipments()).toHaveLength(1)
    expect(toasts()).toContainEqual(['success', 'Order has been created'])
    expect(wrapper.find('[data-testid="booked-order"]').exists()).toBe(false)
  })

  // Where the courier may have the order, the attempt stands: said on screen, asked before a second booking.
  it.each<[string, () => Promise<HttpAnswer>, string, string, unknown]>([
    [
      'a reset after sending',
      () => Promise.reject({ message: 'Connection reset by peer', sent: true }),
      'The order may already exist at the courier',
      'This order may already be booked at the courier (attempt at',
      null,
    ],
    [
      'an answer without a tracking number',
      async () => json({ ID: 501 }),
      'The courier booked order 501 but sent no tracking number, so no label was printed.',
      'This order was booked at the courier as order 501 without a tracking number.',
      '501',
    ],
  ])('after %s the order stands as an attempt and booking it again asks', async (_, order, told, shown, courierId) => {
    courier.order = order
    const asked = vi.fn(() => false)
    vi.stubGlobal('confirm', asked)
    await show()
    await search(qr)
    await create()
    expect(firstError()).toContain(told)
    expect([shipments(), jobs(), value('firstName')]).toEqual([[], [], 'Ann'])
    expect(attempts()).toEqual([
      { pharmacy_software: 'CustomQR', order_ref: 'RX42', customer: 'Ann Lee', courier_order_id: courierId },
    ])
    expect(notice().text()).toContain(shown)

    await wrapper.find('#clearAll').trigger('click')
    expect(notice().exists()).toBe(false)
    await search(qr)
    expect(notice().text()).toContain(shown)
    await create()
    expect(asked).toHaveBeenCalledWith(
      expect.stringMatching(/^The courier may already have this order from \d\d:\d\d\. Book it again\?$/),
    )
    expect(orderPosts()).toHaveLength(1)

    asked.mockReturnValue(true)
    courier.order = json({ ID: 502, TrackingNumber: 'TRK502' })
    await create()
    expect(orderPosts()).toHaveLength(2)
    expect(toasts()).toContainEqual(['success', 'Order has been created'])
    expect([shipments(), attempts()]).toEqual([
      [{ pharmacy_software: 'CustomQR', tracking_number: 'TRK502', pharmacy_reference: 'RX42' }],
      [],
    ])
  })

  it('a failure that cannot have reached the courier leaves no attempt', async () => {
    courier.order = () => Promise.reject("Couldn't connect to server")
    await show()
    await search(qr)
    await create()
    expect(toasts()).toContainEqual(['error', 'Failed to create in courier order: Network Error'])
    expect([attempts(), notice().exists()]).toEqual([[], false])
  })

  it('says the order is booked and only the label failed for a tracking number no label can hold', async () => {
    const tracking = `<b>\u202e\u0000${'7'.repeat(100_000)}`
    courier.order = json({ ID: 501, TrackingNumber: tracking })
    await show()
    await search(qr)
    await create()
    const told = firstError()
    expect(told).toMatch(
      /^The order is booked at the courier as <b>\uFFFD\uFFFD7+… and recorded; only its label failed: /,
    )
    expect(told.length).toBeLessThan(400)
    expect([shipments().length, jobs(), attempts()]).toEqual([1, [], []])
    expect(wrapper.find('[data-testid="booked-order"]').text().length).toBeLessThan(400)
  })

  it('takes the form as it was at the press, and ignores scans while creating', async () => {
    let release!: () => void
    const held = new Promise<void>((resolve) => (release = resolve))
    const plugin = new CustomQRPlugin()
    plugin.afterShipmentCreated = async () => (await held, { status: 'success', data: undefined })
    await show(plugin)
    await search(qr)
    const pressed = wrapper.find('#createShipment').trigger('click')
    await flushPromises()
    await wrapper.find('#firstName').setValue('Changed')
    await scan('RX99|late')
    expect(wrapper.findAll('[data-testid="extra-prescription"]')).toHaveLength(0)
    release()
    await pressed
    await flushPromises()
    expect(JSON.parse(orderPosts()[0].body).DeliveryLocation.ContactName).toBe('Ann Lee')
    expect(jobs()).toEqual([1])
  })

  it('ignores a scan while a text field has the focus', async () => {
    await show()
    await search(qr)
    ;(wrapper.find('#company').element as HTMLInputElement).focus()
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] })
    for (const key of 'RX77|x') window.dispatchEvent(new KeyboardEvent('keydown', { key }))
    vi.advanceTimersByTime(150)
    vi.useRealTimers()
    await flushPromises()
    expect(wrapper.findAll('[data-testid="extra-prescription"]')).toHaveLength(0)
  })
})

describe('DirectShipView per system', () => {
  const found = (metadata?: Record<string, unknown>) =>
    fakePlugin('any', {
      searchCustomer: async (query) => ({
        status: 'success',
        data: {
          firstName: 'Ann',
          lastName: 'Lee',
          address: '1 Main',
          city: 'Austin',
          state: 'TX',
          zipCode: '73301',
          phone: '5125550100',
          email: '',
          company: '',
          searchedValue: query,
          metadata,
        },
      }),
    }).plugin
  const checked = (id: string) =>
    wrapper.find(`#${id}`).attributes('aria-checked') ?? wrapper.find(`#${id}`).attributes('data-state')

  it('takes the Database options from the metadata, and the PioneerApi declared value', async () => {
    await show(
      found({ needsRefrigeration: true, isSignatureRequired: true, instructions: 'Back door', description: 'Insulin' }),
      'Database',
      { verboseLogging: false },
    )
    await search('RX1')
    expect([
      value('specialInstructions'),
      value('description'),
      checked('needsRefrigeration'),
      checked('signatureRequired'),
    ]).toEqual(['Back door', 'Insulin', 'true', 'true'])
    wrapper.unmount()
    await show(found({ declaredValue: 120 }), 'PioneerApi', { verboseLogging: false })
    await search('BAR1')
    expect(value('declaredValue')).toBe('120')
    expect(wrapper.find('#extraPrescriptions').exists()).toBe(false)
  })

  it('ignores scans once a Pioneer customer is loaded', async () => {
    await show(found(), 'Pioneer', { verboseLogging: false })
    await scan('BARCODE1')
    await scan('BARCODE2')
    expect(shell.httpRequests.filter((r) => r.url.includes('/api/ServiceAreas/'))).toHaveLength(1)
    expect(wrapper.find('#extraPrescriptions').exists()).toBe(false)
  })

  // A scanner's keys as the browser takes them: into the focused field, and its
  // Enter to that field, or to a focused button as a press. Searches started
  // meanwhile wait for `answered`, as a real one waits for the pharmacy system.
  async function scanInto(id: string | null, text: string, answered: () => void) {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] })
    if (id) (document.getElementById(id) as HTMLElement).focus()
    else (document.activeElement as HTMLElement | null)?.blur()
    for (const key of [...text, 'Enter']) {
      vi.advanceTimersByTime(5)
      const focused = document.activeElement as HTMLElement
      const down = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true })
      focused.dispatchEvent(down)
      if (key !== 'Enter' && focused instanceof HTMLInputElement) {
        focused.setRangeText(key, focused.selectionStart!, focused.selectionEnd!, 'end')
        focused.dispatchEvent(new Event('input', { bubbles: true }))
      }
      if (key === 'Enter' && !down.defaultPrevented && focused instanceof HTMLButtonElement) focused.click()
      focused.dispatchEvent(new KeyboardEvent('keyup', { key, bubbles: true }))
      await flushPromises()
      // A field disabled by its own Enter (the search under way) gives up the
      // focus, as in the browser; happy-dom blurs only an enabled one.
      if (focused instanceof HTMLInputElement && focused.disabled) {
        focused.disabled = false
        focused.blur()
        focused.disabled = true
      }
    }
    vi.advanceTimersByTime(150)
    vi.useRealTimers()
    answered()
    await flushPromises()
  }

  // [focused field, customer loaded first, searches, tags, courier orders]
  it.each<[string | null, boolean, number, string[], number]>([
    ['barcode_search', false, 1, [], 0],
    [null, false, 1, [], 0],
    ['createShipment', false, 1, [], 0],
    ['barcode_search', true, 2, [], 0],
    ['extraPrescriptions', true, 1, ['RX7788'], 0],
    [null, true, 1, ['RX7788'], 0],
    ['createShipment', true, 1, ['RX7788'], 0],
  ])('a scan with the focus on %s (customer loaded: %s) acts once', async (id, loaded, searches, tags, orders) => {
    const queries: string[] = []
    let answered = () => {}
    const held = { until: Promise.resolve() }
    const { plugin } = fakePlugin('any', {
      searchCustomer: async (query) => {
        queries.push(query)
        await held.until
        return (await found().searchCustomer!(query))!
      },
    })
    await show(plugin, 'Database', { verboseLogging: false })
    if (loaded) await search('RX1')
    if (id === 'barcode_search') await wrapper.find('#barcode_search').setValue('')
    held.until = new Promise<void>((resolve) => (answered = resolve))
    await scanInto(id, 'RX7788', answered)
    expect(queries).toHaveLength(searches)
    expect(orderPosts()).toHaveLength(orders)
    expect(wrapper.findAll('[data-testid="extra-prescription"]').map((t) => t.text())).toEqual(tags)
  })

  it('a scan into the search field after a search, which gives the focus back, replaces its text', async () => {
    const queries: string[] = []
    let answered = () => {}
    const held = new Promise<void>((resolve) => (answered = resolve))
    const { plugin } = fakePlugin('any', {
      searchCustomer: async (query) => (queries.push(query), await held, (await found().searchCustomer!(query))!),
    })
    await show(plugin, 'Database', { verboseLogging: false })
    await scanInto('barcode_search', 'RX7788', answered)
    await flushPromises()
    expect(document.activeElement?.id).toBe('barcode_search')
    await scanInto('barcode_search', 'RX9900', () => {})
    expect(queries).toEqual(['RX7788', 'RX9900'])
  })

  it('stars the stored default, which Clear All then selects', async () => {
    vi.spyOn(AppSettings, 'setDefaultService').mockImplementation(async (id) => {
      AppSettings.current.defaults = { defaultService: id }
    })
    await show()
    const star = () => wrapper.find('[data-testid="default-star"]').attributes('data-default')
    expect(star()).toBeUndefined()
    wrapper.find('[data-testid="default-star"]').trigger('click')
    await flushPromises()
    expect(toasts()).toEqual([])
    ;(wrapper.vm as unknown as { $: { setupState: Record<string, unknown> } }).$.setupState.serviceType = '7'
    await wrapper.find('[data-testid="default-star"]').trigger('click')
    await flushPromises()
    expect(toasts()).toContainEqual(['success', 'Standard has been set as the default'])
    expect(star()).toBe('true')
    await wrapper.find('#clearAll').trigger('click')
    expect(star()).toBe('true')
  })
})
