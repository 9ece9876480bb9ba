import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { CustomQRPlugin } from '../adapters/custom-qr'
import { AppSettings } from '../settings/app-settings'
import type { HttpAnswer } from '../shell/testing/fake-shell'
import { fakePlugin } from '../adapters/testing/fake-plugin'
import { recordToasts } from '../shell/testing/toasts'
import DirectShipView from './DirectShipView.vue'
import { found, json, qr, startDirectShipRig, usePharmacy, type DirectShipRig } from './testing/direct-ship-rig'
import { keyEvent } from './testing/key-event'

let rig: DirectShipRig
let wrapper: VueWrapper
let toasts: ReturnType<typeof recordToasts>

async function show(...pharmacy: Parameters<typeof usePharmacy>) {
  await usePharmacy(...pharmacy)
  wrapper = mount(DirectShipView, { attachTo: document.body })
  await flushPromises()
}

const value = (id: string) => (wrapper.find(`#${id}`).element as HTMLInputElement).value
const notice = () => wrapper.find('[data-testid="standing-attempt"]')
const bookedNotice = () => wrapper.find('[data-testid="booked-order"]')
const createEnabled = () => wrapper.find('#createShipment').attributes('disabled') === undefined
const tags = () => wrapper.findAll('[data-testid="extra-prescription"]').map((t) => t.text())

async function search(text: string) {
  await wrapper.find('#barcode_search').setValue(text)
  await wrapper.find('#barcode_search').trigger('keyup', { key: 'Enter' })
  await flushPromises()
}

async function create() {
  await wrapper.find('#createShipment').trigger('click')
  await flushPromises()
}

// A scanner types fast into the page with nothing focused. Its keys are stamped on
// a clock that only moves on, each scan well after the last one's quiet time: the
// faked clock falls back to the real one between scans.
let lastScanAt = 0
async function scan(text: string) {
  lastScanAt = Math.max(Date.now(), lastScanAt + 1000)
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'], now: lastScanAt })
  ;(document.activeElement as HTMLElement | null)?.blur()
  for (const key of text) window.dispatchEvent(keyEvent('keydown', key))
  vi.advanceTimersByTime(150)
  lastScanAt = Date.now()
  vi.useRealTimers()
  await flushPromises()
}

// The label code loads on the first print; loaded here, a print ends within one flushPromises.
beforeAll(() => import('../label/label-pdf'))

beforeEach(async () => {
  rig = await startDirectShipRig()
  toasts = recordToasts()
})

afterEach(() => {
  wrapper?.unmount()
  rig.stop()
  vi.useRealTimers()
  vi.restoreAllMocks()
  vi.unstubAllGlobals()
  document.body.innerHTML = ''
})

describe('DirectShipView with the custom QR adapter', () => {
  it('fills the form from a scan, tags the extras once each, and clears the form once booked', async () => {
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

    await scan('RX43|more')
    expect(tags()).toEqual(['RX43|more'])
    await scan('RX43|more')
    expect(tags()).toHaveLength(1)

    await create()
    expect(rig.orderPosts()).toHaveLength(1)
    expect([value('firstName'), tags()]).toEqual(['', []])

    await scan(qr)
    expect(value('firstName')).toBe('Ann')
  })

  it('shows an unserved ZIP under its field, and checks the ZIP again when the field is left', async () => {
    rig.courier.zip = json(false)
    await show()
    await search(qr)
    await create()
    expect(wrapper.find('#zipCode-message').text()).toBe('73301 is not in your service area.')

    rig.courier.zip = json(true)
    await wrapper.find('#zipCode').setValue('73302')
    await wrapper.find('#zipCode').trigger('blur')
    await flushPromises()
    expect([rig.zipChecks(), wrapper.find('#zipCode-message').exists()]).toEqual([['73301', '73302'], false])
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

  it('leaves Create Shipment to press again when no service levels are loaded', async () => {
    rig.courier.levels = json({ Message: 'down' }, 500)
    await show()
    await search(qr)
    await create()
    expect([rig.orderPosts(), createEnabled()]).toEqual([[], true])
  })

  it('says a booked order is not finished until a press finishes it, and keeps the form', async () => {
    rig.printer.answer = { status: 'error', error: { type: 'printFailed', message: 'Printer not found Zebra' } }
    await show()
    await search(qr)
    await create()
    expect(bookedNotice().text()).toContain('TRK501')
    expect([createEnabled(), value('firstName')]).toEqual([true, 'Ann'])

    rig.printer.answer = { status: 'success', data: null }
    await create()
    expect([rig.orderPosts().length, bookedNotice().exists()]).toEqual([1, false])
  })

  it('keeps the notice short for a tracking number no label can hold', async () => {
    rig.courier.order = json({ ID: 501, TrackingNumber: `<b>\u202e\u0000${'7'.repeat(100_000)}` })
    await show()
    await search(qr)
    await create()
    expect(bookedNotice().text().length).toBeLessThan(400)
  })

  // Where the courier may have the order, the attempt stands and is said on screen.
  it.each<[string, () => Promise<HttpAnswer>, string]>([
    [
      'a reset after sending',
      () => Promise.reject({ message: 'Connection reset by peer', sent: true }),
      'This order may already be booked at the courier (attempt at',
    ],
    [
      'an answer without a tracking number',
      async () => json({ ID: 501 }),
      'This order was booked at the courier as order 501 without a tracking number.',
    ],
  ])('after %s the standing attempt is shown for its customer', async (_, order, shown) => {
    rig.courier.order = order
    await show()
    await search(qr)
    await create()
    expect(notice().text()).toContain(shown)
    expect(notice().text()).toContain('Create Shipment asks before booking it again.')

    await wrapper.find('#clearAll').trigger('click')
    expect(notice().exists()).toBe(false)
    await search(qr)
    expect(notice().text()).toContain(shown)
  })

  it('holds Create Shipment and Clear All while creating', async () => {
    let release!: () => void
    const held = new Promise<void>((resolve) => (release = resolve))
    const plugin = new CustomQRPlugin()
    plugin.afterShipmentCreated = async () => (await held, { status: 'success', data: undefined })
    await show(plugin)
    await search(qr)
    const pressed = wrapper.find('#createShipment').trigger('click')
    await flushPromises()
    expect([createEnabled(), wrapper.find('#clearAll').attributes('disabled')]).toEqual([false, ''])
    release()
    await pressed
    await flushPromises()
    expect(rig.jobs()).toEqual([1])
  })

  it('ignores a scan while a text field has the focus', async () => {
    await show()
    await search(qr)
    ;(wrapper.find('#company').element as HTMLInputElement).focus()
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] })
    for (const key of 'RX77|x') window.dispatchEvent(keyEvent('keydown', key))
    vi.advanceTimersByTime(150)
    vi.useRealTimers()
    await flushPromises()
    expect(tags()).toHaveLength(0)
  })
})

describe('DirectShipView after a search or a booking', () => {
  it('drops the message of each field a search fills, and keeps those of the fields it left empty', async () => {
    await show()
    await create()
    expect(wrapper.find('#address-message').text()).toBe('Address is required')
    await search('RX42|Ann|Lee|1 Main St||TX|73301|512-555-0100')
    expect(wrapper.find('#address-message').exists()).toBe(false)
    expect(wrapper.find('#phone-message').exists()).toBe(false)
    expect(wrapper.find('#city-message').text()).toBe('City is required')
  })

  // The adapter's search and its step after the booking wait until let go, as a
  // real system's answers take their time, so the screen is seen while busy.
  function heldAdapter() {
    const plugin = new CustomQRPlugin()
    let until = Promise.resolve()
    let release = () => {}
    const holding =
      <A extends unknown[], R>(step: (...args: A) => Promise<R>) =>
      async (...args: A) => (await until, step.apply(plugin, args))
    plugin.searchCustomer = holding(plugin.searchCustomer)
    plugin.afterShipmentCreated = holding(plugin.afterShipmentCreated)
    const hold = () => (until = new Promise<void>((resolve) => (release = resolve)))
    return { plugin, hold, release: () => release() }
  }
  const focus = (id: string) => (document.getElementById(id) as HTMLElement).focus()
  const searchButton = () => wrapper.findAll('button').find((b) => b.text() === 'Search')!

  // [case, what is done while the adapter is held, the focus once it answers]
  it.each<[string, () => Promise<unknown>, string]>([
    ['the Search button', () => (searchButton().element.focus(), searchButton().trigger('click')), 'barcode_search'],
    ['a scan with nothing focused', () => scan(qr), 'barcode_search'],
    ['Enter in the search field', () => search(qr), 'barcode_search'],
    ['Create Shipment', async () => (await search(qr), focus('createShipment'), create()), 'barcode_search'],
    ['Create Shipment refused by the checks', async () => (focus('createShipment'), create()), 'createShipment'],
    [
      'a person gone on to Company',
      async () => (await search(qr), focus('createShipment'), create(), focus('company')),
      'company',
    ],
  ])('after %s the focus is where the next step starts', async (_, act, focused) => {
    const adapter = heldAdapter()
    await show(adapter.plugin)
    await wrapper.find('#barcode_search').setValue(qr)
    adapter.hold()
    const done = act()
    await flushPromises()
    // The browser moves the focus off a control that is disabled; happy-dom leaves it.
    if ((document.activeElement as HTMLButtonElement | null)?.disabled) (document.activeElement as HTMLElement).blur()
    adapter.release()
    await done
    await flushPromises()
    expect(document.activeElement?.id).toBe(focused)
  })
})

describe('DirectShipView per system', () => {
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
      const down = keyEvent('keydown', key, { bubbles: true, cancelable: true })
      focused.dispatchEvent(down)
      if (key !== 'Enter' && focused instanceof HTMLInputElement) {
        focused.setRangeText(key, focused.selectionStart!, focused.selectionEnd!, 'end')
        focused.dispatchEvent(new Event('input', { bubbles: true }))
      }
      if (key === 'Enter' && !down.defaultPrevented && focused instanceof HTMLButtonElement) focused.click()
      focused.dispatchEvent(keyEvent('keyup', key, { bubbles: true }))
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
    expect(rig.orderPosts()).toHaveLength(orders)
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
