import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { computed, ref, shallowRef } from 'vue'
import type { PharmacyPlugin } from '../adapters/plugin'
import { AppSettings } from '../settings/app-settings'
import { defaultSettings } from '../settings/model'
import { fakePlugin } from '../adapters/testing/fake-plugin'
import { recordToasts } from '../shell/testing/toasts'
import type { CourierAttempt } from '../courier/courier-attempts'
import type { CourierResult, CreatedOrder } from '../courier/courier-types'
import { customerFormOf, emptyShipmentForm, type Booking } from './ship-forms'
import { useBooking, type BookingServices } from './use-booking'
import { ann } from './testing/found-customer'

type Step = 'book' | 'record' | 'clear attempts' | 'write back' | 'print'
const allSteps: Step[] = ['book', 'record', 'clear attempts', 'write back', 'print']

const booking = (): Booking => ({
  customer: ann,
  customerForm: customerFormOf(ann),
  shipmentForm: { ...emptyShipmentForm(5), numberOfPackages: '2' },
  level: { ID: 5, Name: 'Rush', ServiceLevel: 'Rush' },
})
const attempt: CourierAttempt = {
  id: 1,
  pharmacySoftware: 'Liberty',
  orderRef: 'RX42',
  customer: 'Ann Lee',
  requestBody: '{}',
  startedAt: new Date().toISOString(),
  courierOrderId: null,
}

/** Services that do each step, log it, and fail once at `failing` with the given answer. */
function bookingRig(failing?: Step, courierFailure: CourierResult<never> = refused) {
  const steps: Step[] = []
  const printed: Array<{ tracking: string; copies: number | undefined }> = []
  let fails = failing
  const once = (step: Step) => {
    steps.push(step)
    if (fails !== step) return false
    fails = undefined
    return true
  }
  const error = ref<string | null>(null)
  const system = shallowRef<PharmacyPlugin | undefined>(fakePlugin('Liberty').plugin)
  let standing: CourierAttempt | null = null
  const services: BookingServices = {
    appSettings: AppSettings,
    courier: {
      createShipment: async (): Promise<CourierResult<CreatedOrder>> =>
        once('book') ? courierFailure : { status: 'success', data: { ID: 501, TrackingNumber: 'TRK501' } },
    },
    plugin: {
      currentPlugin: computed(() => system.value),
      error,
      afterShipmentCreated: async () => {
        if (!once('write back')) return true
        error.value = 'Pharmacy system offline'
        return false
      },
    },
    appDb: () => ({
      insertShipment: async () => {
        if (once('record')) throw 'database error: no such table: shipments'
        return undefined
      },
      clearAttempts: async () => void once('clear attempts'),
      standingAttempt: async () => standing,
    }),
    print: async (label, options) => {
      printed.push({ tracking: label.trackingNumber, copies: options?.copies })
      return once('print')
        ? { status: 'error', error: { type: 'printFailed', message: 'Printer not found Zebra' } }
        : { status: 'success', data: null }
    },
  }
  const standsAt = (found: CourierAttempt | null) => (standing = found)
  return { services, steps, printed, standsAt, system }
}
const refused: CourierResult<never> = { status: 'error', error: { status: 401, message: 'Invalid API key' } }

beforeEach(() => {
  AppSettings.setCurrent(defaultSettings())
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => {
  AppSettings.resetCurrent()
  vi.restoreAllMocks()
  vi.unstubAllGlobals()
})

describe('useBooking', () => {
  it.each<[string, Step | undefined, string, Step[], Step[]]>([
    // failing step, what the first press tells, the steps of the first press, of the next
    ['nothing', undefined, 'Order has been created', allSteps, []],
    ['the courier', 'book', 'Failed to create in courier order: Invalid API key', ['book'], allSteps],
    [
      'the local record',
      'record',
      'Shipment creation failed: database error: no such table: shipments',
      ['book', 'record'],
      ['record', 'clear attempts', 'write back', 'print'],
    ],
    [
      'the write-back',
      'write back',
      'Pharmacy system offline',
      ['book', 'record', 'clear attempts', 'write back'],
      ['write back', 'print'],
    ],
    [
      'the printer',
      'print',
      'The order is booked at the courier as TRK501 and recorded; only its label failed: Printer not found Zebra',
      allSteps,
      ['print'],
    ],
  ])('when %s fails, the next press does only what is left', async (_, failing, told, first, next) => {
    const rig = bookingRig(failing)
    const flow = useBooking(rig.services)
    const toasts = recordToasts()
    expect(await flow.press(booking)).toBe(failing === undefined)
    expect([rig.steps, toasts().at(-1)?.[1]]).toEqual([first, told])
    // The order stays booked until the screen clears it, whatever is left to do.
    expect(flow.booked.value?.order.TrackingNumber).toBe(failing === 'book' ? undefined : 'TRK501')
    if (failing === undefined) return
    rig.steps.length = 0
    expect(await flow.press(booking)).toBe(true)
    expect([rig.steps, toasts().at(-1)?.[1]]).toEqual([next, 'Order has been created'])
    expect(flow.creationState.value).toBe('idle')
  })

  it('prints one label a package, with the booked tracking number', async () => {
    const rig = bookingRig()
    await useBooking(rig.services).press(booking)
    expect(rig.printed).toEqual([{ tracking: 'TRK501', copies: 2 }])
  })

  it.each<[string, CourierResult<never>, string, boolean]>([
    ['a refusal', refused, 'Failed to create in courier order: Invalid API key', false],
    [
      'a booking without a tracking number',
      {
        status: 'error',
        error: { status: 0, message: 'Booked as 77 without a tracking number', courierOrderId: '77', sent: true },
      },
      'Booked as 77 without a tracking number',
      true,
    ],
    [
      'a connection lost after sending',
      { status: 'error', error: { status: 0, message: 'The connection broke', sent: true } },
      'Failed to create in courier order: The connection broke',
      true,
    ],
  ])(
    'after %s from the courier, tells it and shows the standing attempt only when sent',
    async (_, failure, told, standingShown) => {
      const rig = bookingRig('book', failure)
      const flow = useBooking(rig.services)
      const toasts = recordToasts()
      rig.standsAt(attempt)
      expect(await flow.press(booking)).toBe(false)
      expect(toasts()).toEqual([['error', told]])
      expect(flow.booked.value).toBeNull()
      expect(flow.standingNotice.value !== '').toBe(standingShown)
    },
  )

  it('books nothing when a standing attempt is not to be booked again, and asks once more on the next press', async () => {
    const rig = bookingRig()
    const flow = useBooking(rig.services)
    rig.standsAt(attempt)
    await flow.loadStanding(ann)
    const confirm = vi.fn(() => false)
    vi.stubGlobal('confirm', confirm)
    expect(await flow.press(booking)).toBe(false)
    expect(rig.steps).toEqual([])
    confirm.mockReturnValue(true)
    expect(await flow.press(booking)).toBe(true)
    expect([confirm.mock.calls.length, rig.steps]).toEqual([2, allSteps])
  })

  it('takes nothing to book when there is nothing to take, and tells why a take fails', async () => {
    const rig = bookingRig()
    const flow = useBooking(rig.services)
    const toasts = recordToasts()
    expect(await flow.press(() => null)).toBe(false)
    expect(
      await flow.press(() => {
        throw new Error('No customer has been found for this order')
      }),
    ).toBe(false)
    expect([rig.steps, toasts()]).toEqual([
      [],
      [['error', 'Shipment creation failed: Error: No customer has been found for this order']],
    ])
  })

  it.each<[string, Step[], string | undefined]>([
    ['before the press', [], undefined],
    ['once the order is booked', ['book'], 'TRK501'],
  ])('with no pharmacy system active %s, records nothing and says why', async (when, steps, held) => {
    const rig = bookingRig()
    const { createShipment } = rig.services.courier
    if (when === 'before the press') rig.system.value = undefined
    else
      rig.services.courier = { createShipment: (...args) => ((rig.system.value = undefined), createShipment(...args)) }
    const flow = useBooking(rig.services)
    const toasts = recordToasts()
    expect(await flow.press(booking)).toBe(false)
    expect([rig.steps, toasts()]).toEqual([
      steps,
      [['error', 'Shipment creation failed: Error: No pharmacy system is active']],
    ])
    expect(flow.booked.value?.order.TrackingNumber).toBe(held)
  })

  it('shows no standing attempt when no pharmacy system is active', async () => {
    const rig = bookingRig()
    const flow = useBooking(rig.services)
    rig.standsAt(attempt)
    rig.system.value = undefined
    await flow.loadStanding(ann)
    expect(flow.standingNotice.value).toBe('')
    expect(console.error).toHaveBeenCalledWith(
      'The standing courier attempts could not be read:',
      new Error('No pharmacy system is active'),
    )
  })
})
