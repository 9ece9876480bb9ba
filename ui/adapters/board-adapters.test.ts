import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { AppSettings } from '../settings/app-settings'
import { migratedDatabase } from '../shell/testing/sqlite-service'
import { warmUp } from '../shell/testing/warm-up'
import { ComputerRXPlugin } from './computer-rx'
import { type PharmacyOrder } from './plugin'
import { OrderTabStatus } from '../courier/pharmacy-records'
import { importTimeText, PrimeRXPlugin } from './prime-rx'
import { startBoardRig, tableOf, type BoardAdapter, type BoardRig, type BoardSystem } from './testing/board-fixtures'

// The backend's own tool makes the migrated database once, for the whole file.
warmUp(migratedDatabase)
// A board rig's first start runs on cold code (the adapter, the database service, the
// fake shell): several seconds on a busy machine, more than the default limit.
vi.setConfig({ testTimeout: 30_000 })

let rig: BoardRig | undefined
beforeEach(() => {
  for (const method of ['info', 'error'] as const) vi.spyOn(console, method).mockImplementation(() => {})
})
afterEach(() => {
  rig?.stop()
  rig = undefined
  vi.restoreAllMocks()
})

const systems: BoardSystem[] = ['PrimeRX', 'ComputerRX']
const adapterOf = (r: BoardRig) => r.plugin

describe('before initialize and after cleanup', () => {
  const order = { orderId: 'X' } as PharmacyOrder
  const calls: Array<[string, (p: BoardAdapter) => Promise<unknown>, unknown]> = [
    [
      'fetchOrdersByStatus',
      (p) => p.fetchOrdersByStatus('new'),
      { type: 'connection', message: 'Plugin not configured' },
    ],
    ['fetchOrdersByIds', (p) => p.fetchOrdersByIds(['X']), { type: 'connection', message: 'plugin not configured' }],
    ['updateOrder', (p) => p.updateOrder(order), { type: 'connection', message: 'Plugin not configured' }],
    ['cancelOrder', (p) => p.cancelOrder('X'), { type: 'connection', message: 'Plugin not configured' }],
    ['syncOrders', (p) => p.syncOrders(), { type: 'connection', message: 'Plugin not configured' }],
    ['cancelOrders', (p) => p.cancelOrders(), { type: 'connection', message: 'Plugin not configured' }],
    [
      'markOrderInProgress',
      (p) => p.markOrderInProgress('X', 'T', { id: '1', text: 'a' }),
      { type: 'connection', message: 'Plugin not configured' },
    ],
    [
      'courierOrderOf',
      (p) => p.courierOrderOf(order),
      {
        status: 400,
        message: 'Plugin not configured',
        details: 'Settings must be initialized before creating an order',
      },
    ],
  ]

  it.each(systems)('%s answers every board operation as not configured, touching nothing', async (system) => {
    rig = await startBoardRig(system)
    const plugin = adapterOf(rig)
    await plugin.cleanup()
    const before = rig.shell.calls.length
    for (const [name, call, error] of calls)
      expect([name, await call(plugin)]).toEqual([name, { status: 'error', error }])
    expect(rig.shell.calls.length).toBe(before)
    expect(rig.shell.httpRequests).toEqual([])
  })

  it('PrimeRx refuses an import without settings', async () => {
    expect(await new PrimeRXPlugin().processCSVFiles()).toEqual({
      status: 'error',
      error: {
        status: 400,
        message: 'Plugin not configured',
        details: 'Settings must be initialized before processing CSV files',
      },
    })
  })
})

describe('identity', () => {
  it.each([
    [new PrimeRXPlugin(), 'PrimeRX', 'Prime RX', 'Prime RX', 'Prime RX'],
    [new ComputerRXPlugin(), 'ComputerRX', 'Computer RX', '', 'Computer RX'],
  ])('%#: id, names, and settings validation', async (plugin, id, name, searchLabel, label) => {
    expect([plugin.id, plugin.name, plugin.version, plugin.getSearchLabel(), plugin.getSettingsComponent()]).toEqual([
      id,
      name,
      '1.0.0',
      searchLabel,
      label,
    ])
    expect(await plugin.validateSettings({})).toEqual({ status: 'success', data: true })
    expect(await plugin.validateSettings()).toEqual({
      status: 'error',
      error: { type: 'validation', message: `${label} Settings not initialized.` },
    })
  })

  it('initialize restarts the backend watcher and keeps the settings object itself', async () => {
    rig = await startBoardRig('ComputerRX')
    expect(rig.shell.commandsCalled('restart_watcher')).toHaveLength(1)
    expect((rig.plugin as ComputerRXPlugin).settings).toBe(AppSettings.current.pharmacy.settings)
  })
})

describe.each(systems)('%s rows as board orders', (system) => {
  it('reads a tab of rows, the stored empty declared value shown as "0"', async () => {
    rig = await startBoardRig(system)
    rig.seed('A', 0)
    rig.seed('B', 1, { tracking_number: 'TRK-B', declared_value: '12.50' })
    rig.seed('C', 0, { declared_value: '4' })
    const plugin = adapterOf(rig)
    const fetched = await plugin.fetchOrdersByStatus(OrderTabStatus.New)
    expect(fetched.status === 'success' && fetched.data.map((o) => [o.orderId, o.declaredValue])).toEqual([
      ['A', '0'],
      ['C', '4'],
    ])
    const byIds = await plugin.fetchOrdersByIds(['B', 'Z'])
    expect(byIds.status === 'success' && byIds.data.map((o) => [o.orderId, o.trackingNumber, o.declaredValue])).toEqual(
      [['B', 'TRK-B', '12.50']],
    )
    expect(await plugin.fetchOrdersByIds([])).toEqual({ status: 'success', data: [] })
    expect(await plugin.fetchOrdersByStatus('archived' as OrderTabStatus)).toEqual({ status: 'success', data: [] })
  })

  it('lists a tab from fewer columns and completes a listed order from its row to save or book it', async () => {
    rig = await startBoardRig(system)
    rig.seed('A', 0)
    rig.seed('B', 0, { collection_signature_required: 1, declared_value: '12.50' })
    const plugin = adapterOf(rig)
    const orders = async (read: ReturnType<BoardAdapter['fetchOrdersByStatus']>) => {
      const answer = await read
      return answer.status === 'success' ? answer.data : []
    }
    const whole = await orders(plugin.fetchOrdersByStatus(OrderTabStatus.New))
    const [a, b] = await orders(plugin.listOrdersByStatus(OrderTabStatus.New))
    expect([a.orderId, b.orderId, b.collectionLocation?.contactName, 'collectionSignatureRequired' in b]).toEqual([
      'A',
      'B',
      undefined,
      false,
    ])

    a.deliveryLocation.city = 'Round Rock'
    expect(await plugin.updateOrder(a)).toEqual({ status: 'success', data: undefined })
    expect(a).toEqual({ ...whole[0], deliveryLocation: { ...whole[0].deliveryLocation, city: 'Round Rock' } })
    expect(rig.row('A')).toMatchObject({
      delivery_location_city: 'Round Rock',
      rx_list: 'RX-A',
      collection_location_company_name: 'Main Street Pharmacy',
    })
    const fromWhole = await plugin.courierOrderOf(whole[1])
    const fromListed = await plugin.courierOrderOf(b)
    expect([b, fromListed]).toEqual([whole[1], fromWhole])

    const [gone] = await orders(plugin.listOrdersByStatus(OrderTabStatus.New))
    rig.sqlite.execute(`DELETE FROM ${tableOf(system)}`)
    expect([await plugin.updateOrder(gone), await plugin.courierOrderOf(gone)]).toEqual([
      { status: 'error', error: { type: 'validation', message: 'Update failed: no order found with id A' } },
      { status: 'error', error: { type: 'notFound', message: 'no order found with id A' } },
    ])
  })

  it('marks an order in progress in one statement and answers it as stored', async () => {
    rig = await startBoardRig(system)
    rig.seed('A', 0)
    const result = await adapterOf(rig).markOrderInProgress('A', 'TRK-9', { id: '7', text: 'Next Day' })
    expect(
      result.status === 'success' && [result.data.orderId, result.data.trackingNumber, result.data.priceSet],
    ).toEqual(['A', 'TRK-9', { id: '7', text: 'Next Day' }])
    expect(rig.row('A')).toMatchObject({
      status: 1,
      tracking_number: 'TRK-9',
      price_set_id: '7',
      price_set_text: 'Next Day',
    })
    const executes = rig.shell.commandsCalled('plugin:sql|execute')
    expect(executes).toHaveLength(1)
    expect(await adapterOf(rig).markOrderInProgress('Z', 'TRK-1', { id: '7', text: 'Next Day' })).toEqual({
      status: 'error',
      error: { type: 'connection', message: 'Failed to mark order in progress' },
    })
  })

  it('saves an edit over the whole row as New, keeping the imported columns the board does not edit', async () => {
    rig = await startBoardRig(system)
    rig.seed('A', 2, { delivery_date: '2026-12-02 10:00:00' })
    const plugin = adapterOf(rig)
    const fetched = await plugin.fetchOrdersByIds(['A'])
    const order = fetched.status === 'success' ? fetched.data[0] : undefined
    order!.deliveryLocation.city = 'Round Rock'
    order!.comments = 'Ring twice'
    expect(await plugin.updateOrder(order!)).toEqual({ status: 'success', data: undefined })
    expect(rig.row('A')).toMatchObject({
      status: 0,
      delivery_location_city: 'Round Rock',
      comments: 'Ring twice',
      suppress_user_notification: 'imported-flag',
      delivery_location_comments: 'gate code 12',
      delivery_location_category: 'home',
      delivery_location_latitude_longitude: '30.27,-97.75',
      collection_location_comments: 'pickup at the back',
      delivery_date: '2026-12-02 10:00:00',
    })
  })

  it('cancels an order, and succeeds for an id it does not hold', async () => {
    rig = await startBoardRig(system)
    rig.seed('A', 0)
    const plugin = adapterOf(rig)
    expect([await plugin.cancelOrder('A'), await plugin.cancelOrder('Z')]).toEqual([
      { status: 'success', data: undefined },
      { status: 'success', data: undefined },
    ])
    expect(rig.statuses()).toEqual({ A: -1 })
  })
})

describe('the two systems apart', () => {
  it.each([
    ['PrimeRX', 'notes of A', 'notes of A', 'gate code 12'],
    ['ComputerRX', 'Leave A at the door', 'Leave A at the door', 'Leave A at the door'],
  ] as const)(
    '%s: notes %j, location comments on the courier %j and on the board %j',
    async (system, notes, courierComments, shownComments) => {
      rig = await startBoardRig(system)
      rig.seed('A', 0, { declared_value: '12.50' })
      const plugin = adapterOf(rig)
      const fetched = await plugin.fetchOrdersByStatus(OrderTabStatus.New)
      const order = fetched.status === 'success' ? fetched.data[0] : undefined
      expect([order!.notes, order!.deliveryLocation.comments]).toEqual([notes, shownComments])
      expect(await plugin.courierOrderOf(order!)).toEqual({
        status: 'success',
        data: {
          RequestedBy: 'Main Street Pharmacy',
          Description: 'Items of A',
          Comments: 'Leave A at the door',
          ReferenceNumber: 'REF-A',
          PriceSet: '3',
          Refrigerated: true,
          DeclaredValue: 12.5,
          CollectionLocation: {
            ContactName: 'Pat Doe',
            CompanyName: 'Main Street Pharmacy',
            AddressLine1: '100 Main St',
            AddressLine2: '',
            City: 'Austin',
            State: 'TX',
            PostalCode: '73301',
            Country: 'USA',
            Comments: courierComments,
            Email: '',
            Phone: '512-555-0100',
            Category: '',
            LatitudeLongitude: '',
          },
          DeliveryLocation: {
            ContactName: 'Patient A',
            CompanyName: '',
            AddressLine1: 'A Oak Ave',
            AddressLine2: 'Apt 2',
            City: 'Austin',
            State: 'TX',
            PostalCode: '73301',
            Country: 'USA',
            Comments: courierComments,
            Email: 'A@example.com',
            Phone: '512-555-0142',
            Category: '',
            LatitudeLongitude: '',
          },
          CollectionSignatureRequired: false,
          DeliverySignatureRequired: true,
          SuppressUserNotification: false,
        },
      })
      expect(rig.statuses()).toEqual({ A: 0 })
    },
  )

  it.each([
    ['an empty declared value', '', 0],
    ['a missing one', undefined, 0],
    ['a text with cents', '12.50', 12.5],
  ])('sends %s as DeclaredValue %j', async (_, declaredValue, expected) => {
    rig = await startBoardRig('PrimeRX')
    rig.seed('A', 0)
    const fetched = await adapterOf(rig).fetchOrdersByIds(['A'])
    const order = {
      ...(fetched.status === 'success' ? fetched.data[0] : undefined)!,
      declaredValue: declaredValue as string,
    }
    const record = await adapterOf(rig).courierOrderOf(order)
    expect(record.status === 'success' && record.data.DeclaredValue).toBe(expected)
  })

  it('a PrimeRx update of an unknown id fails, a ComputerRx one succeeds', async () => {
    const results = []
    for (const system of systems) {
      rig = await startBoardRig(system)
      rig.seed('A', 0)
      const fetched = await adapterOf(rig).fetchOrdersByIds(['A'])
      const order = { ...(fetched.status === 'success' ? fetched.data[0] : undefined)!, orderId: 'Z' }
      results.push(await adapterOf(rig).updateOrder(order))
      rig.stop()
      rig = undefined
    }
    expect(results).toEqual([
      { status: 'error', error: { type: 'validation', message: 'Update failed: no order found with id Z' } },
      { status: 'success', data: undefined },
    ])
  })
})

describe('backend commands', () => {
  it.each([
    ['PrimeRX', 'sync_prime_orders', 'clear_canceled_prime_orders'],
    ['ComputerRX', 'sync_computer_orders', 'clear_canceled_computer_orders'],
  ] as const)('%s syncs and clears through %s and %s', async (system, sync, clear) => {
    rig = await startBoardRig(system, { commands: { [sync]: () => null, [clear]: () => null } })
    const plugin = adapterOf(rig)
    expect([await plugin.syncOrders(), await plugin.cancelOrders()]).toEqual([
      { status: 'success', data: undefined },
      { status: 'success', data: undefined },
    ])
    expect([rig.shell.commandsCalled(sync).length, rig.shell.commandsCalled(clear).length]).toEqual([1, 1])
  })

  it('passes a rejected sync on, and turns a rejected clear into an unknown error', async () => {
    rig = await startBoardRig('PrimeRX', {
      commands: {
        sync_prime_orders: () => Promise.reject('Settings not configured'),
        clear_canceled_prime_orders: () => Promise.reject('database is locked'),
      },
    })
    const plugin = adapterOf(rig)
    await expect(plugin.syncOrders()).rejects.toBe('Settings not configured')
    expect(await plugin.cancelOrders()).toEqual({
      status: 'error',
      error: { type: 'unknown', message: 'Unknown error' },
    })
  })

  it('imports import.csv of the PrimeRx folder with the location and defaults, answering the start time', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(new Date(2025, 2, 7, 14, 5, 9))
    try {
      rig = await startBoardRig('PrimeRX', { commands: { process_csv_files: () => [] } })
      const result = await (rig.plugin as PrimeRXPlugin).processCSVFiles()
      expect(result).toEqual({ status: 'success', data: '03/07/2025, 2:05:09 pm' })
      expect(rig.shell.commandsCalled('process_csv_files')[0].args).toEqual({
        filePath: 'C:\\Prime\\import.csv',
        locationData: {
          company: 'Main Street Pharmacy',
          address1: '100 Main St',
          suite: '',
          city: 'Austin',
          state: 'TX',
          zipCode: '73301',
          contact: 'Pat Doe',
          phoneNumber: '512-555-0100',
        },
        defaultData: { defaultPriceLevelId: '3', defaultPriceLevelString: 'Same Day' },
        addNewLine: false,
        verboseLogging: false,
      })
    } finally {
      vi.useRealTimers()
    }
  })

  it.each([
    [new Date(2026, 0, 2, 0, 0, 0), '01/02/2026, 12:00:00 am'],
    [new Date(2026, 11, 31, 12, 30, 5), '12/31/2026, 12:30:05 pm'],
  ])('writes the import time %s as %s', (at, text) => {
    expect(importTimeText(at)).toBe(text)
  })
})

describe('log lines', () => {
  it('writes its lines only with verbose logging', async () => {
    rig = await startBoardRig('ComputerRX', { verboseLogging: true })
    rig.seed('A', 0)
    await adapterOf(rig).markOrderInProgress('A', 'TRK-9', { id: '7', text: 'Next Day' })
    await new Promise((resolve) => setTimeout(resolve))
    expect(rig.shell.logs.map((l) => l.message)).toEqual([
      'Marking Computer RX order in progress - Ticket Number: A, Tracking: TRK-9',
      'Successfully marked order in progress: A with tracking: TRK-9',
    ])
  })
})
