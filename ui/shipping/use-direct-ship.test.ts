import { flushPromises } from '@vue/test-utils'
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import { CustomQRPlugin } from '../adapters/custom-qr'
import type { PharmacyPlugin } from '../adapters/plugin'
import type { PluginResult } from '../courier/pharmacy-records'
import { PluginRegistry } from '../adapters/registry'
import { usePharmacyPlugin } from '../adapters/use-pharmacy-plugin'
import type { HttpAnswer } from '../shell/testing/fake-shell'
import { recordToasts } from '../shell/testing/toasts'
import { found, json, qr, startDirectShipRig, usePharmacy, type DirectShipRig } from './testing/direct-ship-rig'
import { useDirectShip } from './use-direct-ship'

let rig: DirectShipRig
let toasts: ReturnType<typeof recordToasts>
const firstError = () =>
  toasts()
    .filter(([kind]) => kind === 'error')
    .map(([, text]) => String(text))[0]

/** The screen's logic over the real services and an adapter registry of its own, started as the screen starts it. */
async function directShip(adapter?: PharmacyPlugin, selection?: string, pharmacySettings?: Record<string, unknown>) {
  const registry = new PluginRegistry()
  await usePharmacy(adapter, selection, pharmacySettings, registry)
  const ship = useDirectShip({ plugin: usePharmacyPlugin({ registry }) })
  await ship.start()
  return ship
}
type DirectShip = Awaited<ReturnType<typeof directShip>>

async function find(ship: DirectShip, text: string) {
  ship.searchText.value = text
  await ship.search()
}

// The label code loads on the first print; loaded here, a print ends within one flushPromises.
beforeAll(() => import('../label/label-pdf'))

beforeEach(async () => {
  rig = await startDirectShipRig()
  toasts = recordToasts()
})

afterEach(() => {
  rig.stop()
  vi.restoreAllMocks()
  vi.unstubAllGlobals()
})

describe('useDirectShip with the custom QR adapter', () => {
  // The next-day level comes first and is booked when none is chosen.
  it('books a scanned customer once with its extras, records, prints one job a package and clears', async () => {
    const ship = await directShip()
    ship.onScan(qr)
    await flushPromises()
    expect(rig.zipChecks()).toEqual(['73301'])
    ship.onScan('RX43|more')
    ship.onScan('RX43|more')
    expect(ship.shipmentForm.extraPrescriptions).toEqual(['RX43|more'])

    await ship.createShipment()
    expect(rig.orderPosts()).toHaveLength(1)
    const order = JSON.parse(rig.orderPosts()[0].body)
    expect(order).toMatchObject({ PriceSet: 9, Description: `This order contains: ${qr} RX43|more  / ` })
    expect(rig.shipments()).toEqual([
      { pharmacy_software: 'CustomQR', tracking_number: 'TRK501', pharmacy_reference: 'RX42' },
    ])
    expect(rig.jobs()).toEqual([1])
    expect(toasts()).toContainEqual(['success', 'Order has been created'])
    expect([ship.customerForm.firstName, ship.selectedCustomer.value]).toEqual(['', null])
  })

  it('blocks creation for an unserved ZIP until a later check clears it', async () => {
    rig.courier.zip = json(false)
    const ship = await directShip()
    await find(ship, qr)
    expect(toasts()).toContainEqual(['error', '73301 is not in your service area.'])
    await ship.createShipment()
    expect(ship.fieldErrors.value.zipCode).toBe('73301 is not in your service area.')
    expect(rig.orderPosts()).toHaveLength(0)

    rig.courier.zip = json(true)
    ship.customerForm.zipCode = '73302'
    await ship.checkServiceArea()
    await ship.createShipment()
    expect(rig.orderPosts()).toHaveLength(1)
  })

  it('refuses to book without loaded service levels', async () => {
    rig.courier.levels = json({ Message: 'down' }, 500)
    const ship = await directShip()
    expect(toasts()).toContainEqual(['error', 'Service levels could not be retrieved. Please try again'])
    await find(ship, qr)
    await ship.createShipment()
    expect(rig.orderPosts()).toHaveLength(0)
    expect(toasts()).toContainEqual([
      'error',
      'No service levels are loaded. Please refresh service levels and try again.',
    ])
    expect(ship.busy.value).toBe(false)
  })

  it('keeps the form and books nothing when the courier refuses', async () => {
    rig.courier.order = json({ Message: 'Invalid API key' }, 401)
    const ship = await directShip()
    await find(ship, qr)
    await ship.createShipment()
    expect(toasts()).toContainEqual(['error', 'Failed to create in courier order: Invalid API key'])
    expect(rig.shipments()).toEqual([])
    expect(ship.customerForm.firstName).toBe('Ann')
    rig.courier.order = json({ ID: 502, TrackingNumber: 'TRK502' })
    await ship.createShipment()
    expect(rig.orderPosts()).toHaveLength(2)
    expect(rig.shipments()).toHaveLength(1)
  })

  it.each([
    ['the local record', 'Shipment creation failed: database error', 0],
    ['the write-back', 'Pharmacy system offline', 1],
    ['the printer', 'Printer not found Zebra', 1],
  ])('resumes after %s fails without booking again', async (step, message, rowsAfterFailure) => {
    let writeBack: PluginResult = { status: 'success', data: undefined }
    const adapter = new CustomQRPlugin()
    adapter.afterShipmentCreated = async () => writeBack
    if (step === 'the local record') rig.sqlite.execute('drop table shipments')
    if (step === 'the write-back') writeBack = { status: 'error', error: { type: 'unknown', message } }
    if (step === 'the printer') rig.printer.answer = { status: 'error', error: { type: 'printFailed', message } }
    const ship = await directShip(adapter)
    await find(ship, qr)
    await ship.createShipment()
    expect(firstError()).toContain(message)
    expect(ship.booked.value?.order.TrackingNumber).toBe('TRK501')
    expect(ship.busy.value).toBe(false)
    expect(ship.customerForm.firstName).toBe('Ann')
    if (step !== 'the local record') expect(rig.shipments()).toHaveLength(rowsAfterFailure)

    if (step === 'the local record')
      rig.sqlite.execute(
        'create table shipments (id integer primary key, order_id text, pharmacy_software text, tracking_number text, pharmacy_reference text, sales_receipt text)',
      )
    writeBack = { status: 'success', data: undefined }
    rig.printer.answer = { status: 'success', data: null }
    await ship.createShipment()
    expect(rig.orderPosts()).toHaveLength(1)
    expect(rig.shipments()).toHaveLength(1)
    expect(toasts()).toContainEqual(['success', 'Order has been created'])
    expect(ship.booked.value).toBeNull()
  })

  // Where the courier may have the order, the attempt stands: told, and asked before a second booking.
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
    rig.courier.order = order
    const asked = vi.fn(() => false)
    vi.stubGlobal('confirm', asked)
    const ship = await directShip()
    await find(ship, qr)
    await ship.createShipment()
    expect(firstError()).toContain(told)
    expect([rig.shipments(), rig.jobs(), ship.customerForm.firstName]).toEqual([[], [], 'Ann'])
    expect(rig.attempts()).toEqual([
      { pharmacy_software: 'CustomQR', order_ref: 'RX42', customer: 'Ann Lee', courier_order_id: courierId },
    ])
    expect(ship.standingNotice.value).toContain(shown)

    ship.clearAll()
    expect(ship.standingNotice.value).toBe('')
    await find(ship, qr)
    expect(ship.standingNotice.value).toContain(shown)
    await ship.createShipment()
    expect(asked).toHaveBeenCalledWith(
      expect.stringMatching(/^The courier may already have this order from \d\d:\d\d\. Book it again\?$/),
    )
    expect(rig.orderPosts()).toHaveLength(1)

    asked.mockReturnValue(true)
    rig.courier.order = json({ ID: 502, TrackingNumber: 'TRK502' })
    await ship.createShipment()
    expect(rig.orderPosts()).toHaveLength(2)
    expect(toasts()).toContainEqual(['success', 'Order has been created'])
    expect([rig.shipments(), rig.attempts()]).toEqual([
      [{ pharmacy_software: 'CustomQR', tracking_number: 'TRK502', pharmacy_reference: 'RX42' }],
      [],
    ])
  })

  it('a failure that cannot have reached the courier leaves no attempt', async () => {
    rig.courier.order = () => Promise.reject("Couldn't connect to server")
    const ship = await directShip()
    await find(ship, qr)
    await ship.createShipment()
    expect(toasts()).toContainEqual(['error', 'Failed to create in courier order: Network Error'])
    expect([rig.attempts(), ship.standingNotice.value]).toEqual([[], ''])
  })

  it('says the order is booked and only the label failed for a tracking number no label can hold', async () => {
    const tracking = `<b>\u202e\u0000${'7'.repeat(100_000)}`
    rig.courier.order = json({ ID: 501, TrackingNumber: tracking })
    const ship = await directShip()
    await find(ship, qr)
    await ship.createShipment()
    const told = firstError()
    expect(told).toMatch(
      /^The order is booked at the courier as <b>\uFFFD\uFFFD7+… and recorded; only its label failed: /,
    )
    expect(told.length).toBeLessThan(400)
    expect([rig.shipments().length, rig.jobs(), rig.attempts()]).toEqual([1, [], []])
  })

  it('takes the form as it was at the press, and ignores scans while creating', async () => {
    let release!: () => void
    const held = new Promise<void>((resolve) => (release = resolve))
    const adapter = new CustomQRPlugin()
    adapter.afterShipmentCreated = async () => (await held, { status: 'success', data: undefined })
    const ship = await directShip(adapter)
    await find(ship, qr)
    const pressed = ship.createShipment()
    await flushPromises()
    ship.customerForm.firstName = 'Changed'
    ship.onScan('RX99|late')
    expect(ship.shipmentForm.extraPrescriptions).toEqual([])
    release()
    await pressed
    await flushPromises()
    expect(JSON.parse(rig.orderPosts()[0].body).DeliveryLocation.ContactName).toBe('Ann Lee')
    expect(rig.jobs()).toEqual([1])
  })
})

describe('useDirectShip per system', () => {
  it('ignores scans once a Pioneer customer is loaded', async () => {
    const ship = await directShip(found(), 'Pioneer', { verboseLogging: false })
    ship.onScan('BARCODE1')
    await flushPromises()
    ship.onScan('BARCODE2')
    await flushPromises()
    expect(rig.zipChecks()).toHaveLength(1)
    expect([ship.shipmentForm.extraPrescriptions, ship.extrasShown.value]).toEqual([[], false])
  })
})
