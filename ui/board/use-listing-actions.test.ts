import { afterEach, describe, expect, it, vi } from 'vitest'
import type { PharmacyOrder, PharmacyPlugin } from '../adapters/plugin'
import { PluginRegistry } from '../adapters/registry'
import { usePharmacyPlugin } from '../adapters/use-pharmacy-plugin'
import type { printLabel } from '../label'
import { defaultSettings } from '../settings/model'
import { fakePlugin } from '../adapters/testing/fake-plugin'
import { recordToasts } from '../shell/testing/toasts'
import { useListingActions } from './use-listing-actions'

afterEach(() => vi.restoreAllMocks())

type PrintAnswer = Awaited<ReturnType<typeof printLabel>>
type Rig = { adapter?: Partial<PharmacyPlugin>; printAnswer?: () => Promise<PrintAnswer>; apiKey?: string }

const order = {
  orderId: 'P1',
  trackingNumber: 'TRK-P1',
  priceSet: { id: '3', text: 'Same Day' },
  deliveryLocation: { contactName: 'Patient P1' },
} as PharmacyOrder
const printed = async () => ({ status: 'success', data: null }) as PrintAnswer
const failure = (message: string) => async () => ({
  status: 'error' as const,
  error: { type: 'unknown' as const, message },
})
const ok = async () => ({ status: 'success' as const, data: undefined })

function actionsOver({ adapter = {}, printAnswer = printed, apiKey = 'key-1' }: Rig) {
  const calls: string[] = []
  const registry = new PluginRegistry()
  const heard = (name: string, answer: () => Promise<unknown>) => () => (calls.push(name), answer())
  registry.setActive(
    fakePlugin('ComputerRX', {
      ...adapter,
      syncOrders: heard('sync', adapter.syncOrders ?? ok) as PharmacyPlugin['syncOrders'],
      cancelOrders: heard('clear', adapter.cancelOrders ?? ok) as PharmacyPlugin['cancelOrders'],
    }).plugin,
  )
  const current = defaultSettings()
  current.courier = { apiUrl: 'https://api.localhost', apiKey }
  const labels = {
    printLabel: async (data: { trackingNumber: string }, options?: { copies?: number }) => (
      calls.push(`print ${data.trackingNumber} x${options?.copies}`),
      printAnswer()
    ),
    printLabelToPdf: async (data: { trackingNumber: string }) => (
      calls.push(`pdf ${data.trackingNumber}`),
      printAnswer()
    ),
  }
  const plugin = usePharmacyPlugin({ registry, appSettings: { current } })
  return { actions: useListingActions({ plugin, appSettings: { current }, labels }), calls }
}

type Actions = ReturnType<typeof useListingActions>

describe('the listing tabs’ buttons', () => {
  it.each<[string, Rig, (a: Actions) => Promise<unknown>, Array<[string, string]>, string[], unknown]>([
    ['reprint: one copy on the label printer', {}, (a) => a.print(order, false), [], ['print TRK-P1 x1'], undefined],
    ['download: the PDF printer', {}, (a) => a.print(order, true), [], ['pdf TRK-P1'], undefined],
    [
      'a print the spooler refuses',
      {
        printAnswer: async () =>
          ({ status: 'error', error: { message: 'Printer not found Label_Printer' } }) as PrintAnswer,
      },
      (a) => a.print(order, false),
      [['error', 'Printer not found Label_Printer']],
      ['print TRK-P1 x1'],
      undefined,
    ],
    [
      'a print that throws',
      { printAnswer: () => Promise.reject('spooler gone') },
      (a) => a.print(order, true),
      [['error', 'spooler gone']],
      ['pdf TRK-P1'],
      undefined,
    ],
    ['a sync', {}, (a) => a.sync(), [['info', 'Starting to sync data...']], ['sync'], undefined],
    [
      'a sync the adapter refuses',
      { adapter: { syncOrders: failure('courier unreachable') } },
      (a) => a.sync(),
      [
        ['info', 'Starting to sync data...'],
        ['error', 'Sync failed: courier unreachable'],
      ],
      ['sync'],
      undefined,
    ],
    [
      'a sync that throws',
      { adapter: { syncOrders: () => Promise.reject(new Error('bridge closed')) } },
      (a) => a.sync(),
      [
        ['info', 'Starting to sync data...'],
        ['error', 'Sync failed: bridge closed'],
      ],
      ['sync'],
      undefined,
    ],
    [
      'a sync with no courier key',
      { apiKey: '  ' },
      (a) => a.sync(),
      [['error', 'Sync failed: no courier is configured. Enter the courier address and key in the settings.']],
      [],
      undefined,
    ],
    ['a clear', {}, (a) => a.clearCanceled(), [['success', 'Canceled orders cleared']], ['clear'], true],
    [
      'a clear the adapter refuses',
      { adapter: { cancelOrders: failure('database is locked') } },
      (a) => a.clearCanceled(),
      [['error', 'Failed to clear orders']],
      ['clear'],
      false,
    ],
    [
      'a clear that throws',
      { adapter: { cancelOrders: () => Promise.reject('database is locked') } },
      (a) => a.clearCanceled(),
      [['error', 'Failed to clear: database is locked']],
      ['clear'],
      false,
    ],
  ])('%s', async (_, rig, press, said, asked, answer) => {
    const { actions, calls } = actionsOver(rig)
    const toasts = recordToasts()
    expect(await press(actions)).toBe(answer)
    expect([toasts(), calls, actions.isSyncing.value]).toEqual([said, asked, false])
  })
})
