import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { reactive } from 'vue'
import type { PharmacyOrder } from '../adapters/plugin'
import { priceSets, servedZip } from '../adapters/testing/board-fixtures'
import { AppSettings } from '../settings/app-settings'
import { defaultSettings } from '../settings/model'
import { recordToasts } from '../shell/testing/toasts'
import type { CourierAttempt } from '../courier/courier-attempts'
import type { CreatedOrder } from '../courier/courier-types'
import { useNewOrders, type NewOrdersProps, type NewOrdersServices } from './use-new-orders'

type Step = 'book' | 'record' | 'clear attempts' | 'write back' | 'print'
const allSteps: Step[] = ['book', 'record', 'clear attempts', 'write back', 'print']
type Failure = 'refused' | 'reset after sending' | 'untracked' | 'untracked, unsaved' | 'unsaved' | 'unprinted'

const order = (): PharmacyOrder =>
  ({
    orderId: 'A',
    declaredValue: '',
    trackingNumber: '',
    priceSet: { id: '3', text: 'Same Day' },
    deliveryLocation: { addressLine1: '1 Oak', city: 'Austin', postalCode: servedZip, phone: '512-555-0142' },
  }) as PharmacyOrder

/**
 * The New tab over services that log each step and fail once as `failing` says;
 * a moved order leaves the list as the board takes it away.
 */
function tabRig(failing?: Failure) {
  const steps: Step[] = []
  let fails = failing
  const once = (...which: Failure[]) => {
    const hit = fails !== undefined && which.includes(fails)
    if (hit) fails = undefined
    return hit
  }
  const props = reactive<NewOrdersProps>({ searchQuery: '', orders: [order()], zipCodes: [servedZip], priceSets })
  const standing: CourierAttempt[] = []
  const services: NewOrdersServices = {
    plugin: {
      currentPlugin: { value: { id: 'PrimeRX' } },
      error: { value: null },
      updateOrder: async () => true,
      cancelOrder: async () => true,
      courierOrderOf: async (o: PharmacyOrder) => ({ ReferenceNumber: o.referenceNumber }),
      markOrderInProgress: async (orderId: string, trackingNumber: string) => {
        steps.push('record')
        if (once('unsaved', 'untracked, unsaved')) throw 'database is locked'
        once('untracked')
        return { ...order(), orderId, trackingNumber, status: 1 }
      },
    } as unknown as NewOrdersServices['plugin'],
    courier: {
      createShipmentWithRecord: async () => {
        steps.push('book')
        if (once('refused')) return { status: 'error', error: { status: 422, message: 'Address not found' } }
        if (once('reset after sending')) {
          standing.push({ orderRef: 'A', startedAt: new Date().toISOString(), courierOrderId: null } as CourierAttempt)
          return { status: 'error', error: { status: 0, message: 'Connection reset by peer', sent: true } }
        }
        if (fails === 'untracked' || fails === 'untracked, unsaved') {
          const message = 'Booked as 77 without a tracking number'
          return { status: 'error', error: { status: 200, message, sent: true, courierOrderId: '77' } }
        }
        return { status: 'success', data: { ID: 1, TrackingNumber: 'TRK-1' } as CreatedOrder }
      },
    },
    appDb: () => ({
      standingAttempts: async () => standing,
      clearAttempts: async () => {
        steps.push('clear attempts')
        standing.length = 0
      },
    }),
    print: async () => {
      steps.push('print')
      return once('unprinted')
        ? { status: 'error', error: { type: 'discovery', message: 'Printer not found Label_Printer' } }
        : { status: 'success', data: null }
    },
  }
  const emit = (_: 'order-created', { movedOrder }: { movedOrder: PharmacyOrder }) => {
    steps.push('write back')
    props.orders = props.orders.filter((o) => o.orderId !== movedOrder.orderId)
  }
  const tab = useNewOrders(props, emit as never, services)
  return { tab, props, steps }
}

beforeEach(() => {
  AppSettings.setCurrent(defaultSettings())
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => {
  AppSettings.resetCurrent()
  vi.restoreAllMocks()
  vi.unstubAllGlobals()
})

describe('a booking run on the New tab', () => {
  it.each<[string, Failure | undefined, string[][], Step[], boolean, Step[]]>([
    // what fails, the first press's toasts, its steps, whether the next press asks first, its steps
    ['nothing', undefined, [['success', '1 order(s) created']], allSteps, false, []],
    ['the courier', 'refused', [['error', 'Order A: Address not found']], ['book'], false, allSteps],
    [
      'the connection after sending',
      'reset after sending',
      [['error', 'Order A: Connection reset by peer']],
      ['book'],
      true,
      allSteps,
    ],
    [
      'the tracking number',
      'untracked',
      [['error', 'Order A: Booked as 77 without a tracking number']],
      ['book', 'record', 'write back'],
      false,
      [],
    ],
    [
      'the tracking number and then the save',
      'untracked, unsaved',
      [['error', 'Order A: Booked as 77 without a tracking number']],
      ['book', 'record'],
      false,
      [],
    ],
    [
      'the save',
      'unsaved',
      [['error', 'Order A: booked as TRK-1 but not saved']],
      ['book', 'record'],
      false,
      ['record', 'clear attempts', 'write back', 'print'],
    ],
    [
      'the printer',
      'unprinted',
      [
        [
          'error',
          'Order A: The order is booked at the courier as TRK-1 and recorded; only its label failed: Printer not found Label_Printer',
        ],
        ['success', '1 order(s) created'],
      ],
      allSteps,
      false,
      [],
    ],
  ])('when %s fails, the next press does only what may still be done', async (_, failing, told, first, asks, next) => {
    const { tab, props, steps } = tabRig(failing)
    const toasts = recordToasts()
    await tab.createOrders(['A'])
    expect([steps, toasts()]).toEqual([first, told])
    // A booked order is never booked again: it left the list, or it cannot be pressed.
    const stays = props.orders.some((o) => o.orderId === 'A')
    expect(stays && tab.canCreate(props.orders[0])).toBe(next.length > 0)

    const confirm = vi.fn(() => true)
    vi.stubGlobal('confirm', confirm)
    steps.length = 0
    await tab.createOrders(['A'])
    expect([steps, confirm.mock.calls.length > 0]).toEqual([next, asks])
    expect(tab.createState.value).toBe('idle')
  })
})
