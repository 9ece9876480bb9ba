import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defaultSettings } from '../settings/model'
import { fakePlugin } from './testing/fake-plugin'
import { type PharmacyOrder, type PharmacyPlugin } from './plugin'
import { OrderTabStatus } from '../courier/pharmacy-records'
import { PluginRegistry } from './registry'
import { usePharmacyPlugin } from './use-pharmacy-plugin'
import type { CourierOrder } from '../courier/courier-order'

const failure = (message: string) => async () => ({
  status: 'error' as const,
  error: { type: 'unknown' as const, message },
})
const ok =
  <T>(data: T) =>
  async () => ({ status: 'success' as const, data })
const order = { orderId: '7' } as PharmacyOrder
const customer = { firstName: 'A' } as never
const shipment = { serviceType: 'Next Day', order: {}, extra: [] }

const directShip = (overrides: Partial<PharmacyPlugin> = {}) =>
  fakePlugin('Liberty', { searchCustomer: ok(customer), afterShipmentCreated: ok(undefined), ...overrides }).plugin
const board = (overrides: Partial<PharmacyPlugin> = {}) =>
  fakePlugin('ComputerRX', {
    fetchOrdersByStatus: ok([order]),
    fetchOrdersByIds: ok([order]),
    updateOrder: ok(undefined),
    cancelOrder: ok(undefined),
    syncOrders: ok(undefined),
    cancelOrders: ok(undefined),
    markOrderInProgress: ok(order),
    courierOrderOf: ok({ ReferenceNumber: '7' } as CourierOrder),
    ...overrides,
  }).plugin

let registry: PluginRegistry
beforeEach(() => (registry = new PluginRegistry()))
afterEach(() => vi.restoreAllMocks())

const bundleOver = () => usePharmacyPlugin({ registry, appSettings: { current: defaultSettings() } })

type Bundle = ReturnType<typeof usePharmacyPlugin>
// [wrapper, call, answer without adapter, error without adapter]
const noAdapter: Array<[string, (b: Bundle) => Promise<unknown>, unknown, string]> = [
  ['searchCustomer', (b) => b.searchCustomer('1'), null, 'No plugin active'],
  ['afterShipmentCreated', (b) => b.afterShipmentCreated(shipment, customer), false, 'No plugin active'],
  ['validateSettings', (b) => b.validateSettings(), false, 'No plugin active'],
  ['processCSVFiles', (b) => b.processCSVFiles(), false, 'No plugin active'],
  [
    'fetchOrdersByStatus',
    (b) => b.fetchOrdersByStatus(OrderTabStatus.New),
    [],
    'This plugin does not support order fetching',
  ],
  [
    'listOrdersByStatus',
    (b) => b.listOrdersByStatus(OrderTabStatus.New),
    [],
    'This plugin does not support order fetching',
  ],
  ['fetchOrdersByIds', (b) => b.fetchOrdersByIds(['1']), [], 'This plugin does not support order fetching'],
  ['updateOrder', (b) => b.updateOrder(order), false, 'This plugin does not support order updates'],
  ['cancelOrder', (b) => b.cancelOrder('1'), false, 'This plugin does not support order cancellation'],
  [
    'markOrderInProgress',
    (b) => b.markOrderInProgress('1', 'T', { id: '1', text: 'x' }),
    null,
    'This plugin does not support order status updates',
  ],
  ['syncOrders', (b) => b.syncOrders(), false, 'This plugin does not support order synchronization'],
  ['cancelOrders', (b) => b.cancelOrders(), false, 'This plugin does not support canceling orders.'],
]

describe('usePharmacyPlugin', () => {
  it.each(noAdapter)('%s with no active adapter', async (_, call, answer, message) => {
    const bundle = bundleOver()
    expect(await call(bundle)).toEqual(answer)
    expect(bundle.error.value).toBe(message)
  })

  it.each([
    [
      'cancelOrders on a direct-ship adapter',
      directShip(),
      (b: Bundle) => b.cancelOrders(),
      false,
      'This plugin does not support canceling orders.',
    ],
    [
      'afterShipmentCreated on a board adapter (goes on to print)',
      board(),
      (b: Bundle) => b.afterShipmentCreated(shipment, customer),
      true,
      'This plugin does not support the after shipment created ',
    ],
    [
      'processCSVFiles on ComputerRX',
      board(),
      (b: Bundle) => b.processCSVFiles(),
      false,
      'This plugin does not support CSV processing',
    ],
    [
      'searchCustomer on a board adapter',
      board(),
      (b: Bundle) => b.searchCustomer('x'),
      null,
      'This plugin does not support searching for customers',
    ],
  ])('%s', async (_, plugin, call, answer, message) => {
    registry.setActive(plugin)
    const bundle = bundleOver()
    expect(await call(bundle)).toEqual(answer)
    expect(bundle.error.value).toBe(message)
  })

  it('hands over the data of a success and keeps only the message of a failure', async () => {
    registry.setActive(board({ fetchOrdersByStatus: failure('database is locked') }))
    const bundle = bundleOver()
    expect(await bundle.fetchOrdersByStatus(OrderTabStatus.New)).toEqual([])
    expect(bundle.error.value).toBe('database is locked')
    expect(await bundle.fetchOrdersByIds(['7'])).toEqual([order])
    expect(bundle.error.value).toBeNull()
    expect(await bundle.markOrderInProgress('7', 'T1', { id: '3', text: 'Next Day' })).toBe(order)
  })

  it('courierOrderOf answers a failure as its text and leaves the error state as it was', async () => {
    registry.setActive(board({ courierOrderOf: failure('no order found with id 7'), cancelOrder: failure('no row') }))
    const bundle = bundleOver()
    await bundle.cancelOrder('7')
    expect(await bundle.courierOrderOf(order)).toBe('no order found with id 7')
    expect(bundle.error.value).toBe('no row')
  })

  it('gives each screen its own error state but one view of the active adapter', async () => {
    const first = bundleOver()
    const second = bundleOver()
    await first.searchCustomer('x')
    expect([first.error.value, second.error.value]).toEqual(['No plugin active', null])
    const plugin = directShip()
    registry.setActive(plugin)
    expect([first.currentPlugin.value?.id, second.currentPlugin.value?.id]).toEqual(['Liberty', 'Liberty'])
  })

  it('passes an exception thrown inside the adapter on to the screen', async () => {
    registry.setActive(directShip({ searchCustomer: () => Promise.reject(new Error('table not configured')) }))
    const bundle = bundleOver()
    await expect(bundle.searchCustomer('x')).rejects.toThrow('table not configured')
    expect(bundle.error.value).toBeNull()
  })

  describe('initializePlugin', () => {
    it('initialises the selected system without cleaning up, reporting its state', async () => {
      const old = fakePlugin('ComputerRX')
      const liberty = fakePlugin('Liberty')
      registry.register(liberty.plugin)
      registry.setActive(old.plugin)
      const bundle = bundleOver()
      const running = bundle.initializePlugin()
      expect(bundle.isInitializing.value).toBe(true)
      expect(await running).toBe(true)
      expect([bundle.isInitializing.value, old.cleanups(), registry.getActive()]).toEqual([false, 0, liberty.plugin])
    })

    it.each([
      ['an unregistered system', undefined, 'Plugin Liberty not found'],
      ['an error result', { initialize: failure('Login failed') }, 'Login failed'],
      ['a thrown Error', { initialize: () => Promise.reject(new Error('boom')) }, 'boom'],
      ['a thrown text', { initialize: () => Promise.reject('boom') }, 'Unknown error'],
    ])('answers false for %s and leaves the active adapter alone', async (_, overrides, message) => {
      const active = fakePlugin('PrimeRX').plugin
      registry.setActive(active)
      if (overrides) registry.register(fakePlugin('Liberty', overrides).plugin)
      const bundle = bundleOver()
      expect(await bundle.initializePlugin()).toBe(false)
      expect([bundle.error.value, bundle.isInitializing.value, registry.getActive()]).toEqual([message, false, active])
    })
  })
})
