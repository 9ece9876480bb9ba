import { flushPromises } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { OrderTabStatus } from '../courier/pharmacy-records'
import { usePharmacyPlugin } from '../adapters/use-pharmacy-plugin'
import { startBoardRig, tableOf, type BoardRig, type BoardSystem } from '../adapters/testing/board-fixtures'
import type { PageEvent } from '../shell/events'
import { migratedDatabase } from '../shell/testing/sqlite-service'
import { recordToasts } from '../shell/testing/toasts'
import { warmUp } from '../shell/testing/warm-up'
import { exportRefusedText } from './export-refusals'
import { useOrderBoard } from './use-order-board'

// The backend's own tool makes the migrated database once, for the whole file.
warmUp(migratedDatabase)
// A board rig's first start runs on cold code (the adapter, the database service, the
// fake shell): several seconds on a busy machine, more than the default limit.
vi.setConfig({ testTimeout: 30_000 })

let rig: BoardRig | undefined
let board: ReturnType<typeof useOrderBoard> | undefined
beforeEach(() => {
  for (const method of ['info', 'error'] as const) vi.spyOn(console, method).mockImplementation(() => {})
})
afterEach(() => {
  board?.stop()
  rig?.stop()
  board = rig = undefined
  vi.restoreAllMocks()
})

const fire = (event: PageEvent, payload: unknown) =>
  (window as unknown as { __veEmit: (e: string, p: unknown) => void }).__veEmit(event, payload)

type Lists = { new: string[]; inProgress: string[]; delivered: string[]; canceled: string[] }
const listsOf = (b: ReturnType<typeof useOrderBoard>): Lists => ({
  new: b.newOrders.value.map((o) => o.orderId),
  inProgress: b.inProgress.value.map((o) => o.orderId),
  delivered: b.delivered.value.map((o) => o.orderId),
  canceled: b.canceled.value.map((o) => o.orderId),
})

async function open(system: BoardSystem, rows: Array<[string, number]>) {
  rig = await startBoardRig(system)
  for (const [id, status] of rows) rig.seed(id, status)
  board = useOrderBoard()
  await board.start()
  await flushPromises()
  return board
}

// What the backend's poll sends for a delivered order, flat and in camelCase.
const deliveredRecord = (id: string, deliveryDate: string, system: BoardSystem = 'PrimeRX') => ({
  [system === 'PrimeRX' ? 'orderId' : 'ticketNumber']: id,
  description: `Items of ${id}`,
  comments: `Leave ${id} at the door`,
  ...(system === 'PrimeRX' ? { notes: `notes of ${id}` } : {}),
  trackingNumber: `TRK-${id}`,
  priceSetId: '3',
  priceSetText: 'Same Day',
  deliveryDate,
  deliveryLocationContactName: `Patient ${id}`,
  deliveryLocationPostalCode: '73301',
  collectionLocationCompanyName: 'Main Street Pharmacy',
})

const setStatus = (system: BoardSystem, status: number, ids: string[]) =>
  rig!.sqlite.execute(
    `UPDATE ${tableOf(system)} SET status = ${status} WHERE ${system === 'PrimeRX' ? 'order_id' : 'ticket_number'} IN (${ids.map(() => '?')})`,
    ids,
  )

describe('the board keeps its lists from the events', () => {
  const seeded: Array<[string, number]> = [
    ['N1', 0],
    ['P1', 1],
    ['P2', 1],
    ['D1', 2],
    ['X1', -1],
  ]
  const start: Lists = { new: ['N1'], inProgress: ['P1', 'P2'], delivered: ['D1'], canceled: ['X1'] }

  it.each<[string, BoardSystem, (s: BoardSystem) => void, PageEvent, unknown, Partial<Lists>]>([
    [
      'a delivered order moves from In Progress',
      'PrimeRX',
      () => {},
      'prime-orders-delivered',
      { orders: [deliveredRecord('P1', '2026-12-02')] },
      { inProgress: ['P2'], delivered: ['D1', 'P1'] },
    ],
    [
      'a delivered order not in In Progress is still appended',
      'PrimeRX',
      () => {},
      'prime-orders-delivered',
      { orders: [deliveredRecord('Q9', '2026-12-02')] },
      { delivered: ['D1', 'Q9'] },
    ],
    [
      'a delivered order already delivered is not added again',
      'PrimeRX',
      () => {},
      'prime-orders-delivered',
      { orders: [deliveredRecord('D1', '2026-12-03')] },
      {},
    ],
    [
      'canceled orders move, read from the table',
      'PrimeRX',
      (s) => setStatus(s, -1, ['P2']),
      'prime-orders-canceled',
      { orderIds: ['P2'] },
      { inProgress: ['P1'], canceled: ['X1', 'P2'] },
    ],
    [
      'canceled orders in neither list are still fetched',
      'PrimeRX',
      (s) => setStatus(s, -1, ['N1']),
      'prime-orders-canceled',
      { orderIds: ['N1'] },
      { canceled: ['X1', 'N1'] },
    ],
    [
      'deleted delivered orders leave',
      'PrimeRX',
      () => {},
      'delivered-orders-deleted-prime',
      { orderIds: ['D1', 'Z'] },
      { delivered: [] },
    ],
    [
      'an import appends the orders it brought',
      'PrimeRX',
      () => rig!.seed('N2', 0),
      'prime-csv-processed',
      { newOrderCount: 1 },
      { new: ['N1', 'N2'] },
    ],
    ['empty payloads change nothing', 'PrimeRX', () => {}, 'prime-orders-canceled', { orderIds: [] }, {}],
    [
      "the other system's events are not heard",
      'PrimeRX',
      () => {},
      'computer-orders-delivered',
      { orders: [deliveredRecord('P1', 'x', 'ComputerRX')] },
      {},
    ],
    [
      'a ComputerRx delivery moves by ticket number',
      'ComputerRX',
      () => {},
      'computer-orders-delivered',
      { orders: [deliveredRecord('P2', '2026-12-02', 'ComputerRX')] },
      { inProgress: ['P1'], delivered: ['D1', 'P2'] },
    ],
    [
      'a ComputerRx import appends',
      'ComputerRX',
      () => rig!.seed('N2', 0),
      'computer-tab-processed',
      {},
      { new: ['N1', 'N2'] },
    ],
  ])('%s', async (_, system, backend, event, payload, changed) => {
    const b = await open(system, seeded)
    expect(listsOf(b)).toEqual(start)
    backend(system)
    fire(event, payload)
    await flushPromises()
    expect(listsOf(b)).toEqual({ ...start, ...changed })
  })

  it('a delivered order shown already only takes the new delivery date', async () => {
    const b = await open('PrimeRX', seeded)
    const before = { ...b.delivered.value[0] }
    fire('prime-orders-delivered', { orders: [deliveredRecord('D1', '2026-12-09 08:00:00')] })
    await flushPromises()
    expect(b.delivered.value[0]).toEqual({ ...before, deliveryDate: '2026-12-09 08:00:00' })
  })

  it('turns a ComputerRx delivered record into a board order, its comments also its notes', async () => {
    const b = await open('ComputerRX', [])
    fire('computer-orders-delivered', { orders: [deliveredRecord('T7', '2026-12-02', 'ComputerRX')] })
    await flushPromises()
    expect(b.delivered.value[0]).toMatchObject({
      orderId: 'T7',
      notes: 'Leave T7 at the door',
      comments: 'Leave T7 at the door',
      priceSet: { id: '3', text: 'Same Day' },
      deliveryLocation: { contactName: 'Patient T7', postalCode: '73301', city: undefined },
      collectionLocation: { companyName: 'Main Street Pharmacy' },
    })
  })

  it('never brings back an order booked from the New tab', async () => {
    const b = await open('PrimeRX', [['N1', 0]])
    await rig!.plugin.markOrderInProgress!('N1', 'TRK-1', { id: '3', text: 'Same Day' })
    b.orderCreated({ movedOrder: { ...b.newOrders.value[0], trackingNumber: 'TRK-1' } })
    fire('prime-csv-processed', { newOrderCount: 0 })
    await flushPromises()
    expect(listsOf(b)).toEqual({ new: [], inProgress: ['N1'], delivered: [], canceled: [] })
  })

  it('makes no fetch for canceled ids it already shows', async () => {
    const b = await open('PrimeRX', seeded)
    const selects = () => rig!.shell.commandsCalled('plugin:sql|select').length
    const before = selects()
    fire('prime-orders-canceled', { orderIds: ['X1'] })
    await flushPromises()
    expect([selects() - before, listsOf(b).canceled]).toEqual([0, ['X1']])
  })

  it('tells the tabs what they report: booked, canceled, saved and cleared orders', async () => {
    const b = await open('PrimeRX', [
      ['N1', 0],
      ['N2', 0],
      ['X1', -1],
    ])
    const [n1, n2] = b.newOrders.value
    b.orderCreated({ movedOrder: { ...n1, trackingNumber: 'TRK-1' } })
    b.orderCreated({ movedOrder: { ...n1, trackingNumber: 'TRK-1' } })
    b.orderUpdated({ order: { ...n2, comments: 'edited' } })
    b.orderUpdated({ order: { ...n1, comments: 'not on the list' } })
    expect([listsOf(b), b.newOrders.value[0].comments]).toEqual([
      { new: ['N2'], inProgress: ['N1'], delivered: [], canceled: ['X1'] },
      'edited',
    ])
    b.orderCanceled({ order: b.newOrders.value[0] })
    expect(listsOf(b)).toEqual({ new: [], inProgress: ['N1'], delivered: [], canceled: ['X1', 'N2'] })
    b.cleared()
    expect(b.tabs.value.map((t) => [t.id, t.label, t.count])).toEqual([
      ['newOrders', 'New Orders', 0],
      ['inProgressOrders', 'In Progress Orders', 1],
      ['deliveredOrders', 'Delivered Orders', 0],
      ['canceledOrders', 'Canceled Orders', 0],
    ])
  })
})

describe('loading and subscriptions', () => {
  it('loads the served ZIP codes and price sets beside the orders', async () => {
    const b = await open('PrimeRX', [])
    expect([b.zipCodes.value, b.priceSets.value.map((p) => p.ServiceLevel)]).toEqual([
      ['73301'],
      ['Next Day', 'Same Day'],
    ])
  })

  it('applies an event that comes while the lists load once they are set', async () => {
    rig = await startBoardRig('PrimeRX')
    rig.seed('P1', 1)
    const bundle = usePharmacyPlugin()
    let fired = false
    const plugin = {
      ...bundle,
      async listOrdersByStatus(status: OrderTabStatus) {
        const answer = await bundle.listOrdersByStatus(status)
        if (!fired) {
          fired = true
          rig!.sqlite.execute("UPDATE prime SET status = 2 WHERE order_id = 'P1'")
          fire('prime-orders-delivered', { orders: [deliveredRecord('P1', '2026-12-02')] })
        }
        return answer
      },
    }
    board = useOrderBoard({ plugin })
    await board.start()
    await flushPromises()
    expect(listsOf(board)).toEqual({ new: [], inProgress: [], delivered: ['P1'], canceled: [] })
  })

  it('asks again for canceled orders whose fetch failed, with the next event', async () => {
    const b = await open('PrimeRX', [
      ['P1', -1],
      ['P2', -1],
    ])
    b.canceled.value = []
    const plugin = rig!.plugin
    vi.spyOn(plugin, 'fetchOrdersByIds').mockResolvedValueOnce({
      status: 'error',
      error: { type: 'connection', message: 'database is locked' },
    })
    fire('prime-orders-canceled', { orderIds: ['P1'] })
    await flushPromises()
    expect(listsOf(b).canceled).toEqual([])
    fire('prime-orders-canceled', { orderIds: ['P2'] })
    await flushPromises()
    expect(listsOf(b).canceled).toEqual(['P1', 'P2'])
  })

  it('hears nothing once stopped', async () => {
    const b = await open('PrimeRX', [['P1', 1]])
    b.stop()
    fire('prime-orders-delivered', { orders: [deliveredRecord('P1', '2026-12-02')] })
    await flushPromises()
    expect(listsOf(b).inProgress).toEqual(['P1'])
  })
})

const refused = (...ids: string[]) => ({
  orders: ids.map((orderId) => ({ orderId, reason: 'the order id holds a line break' })),
})

describe('delivered orders that export.csv cannot take', () => {
  it('are told once each, also when the board is shown again, and stay in progress', async () => {
    await open('PrimeRX', [['A\nB', 1]])
    const toasts = recordToasts()
    fire('prime-orders-export-refused', refused('A\nB'))
    fire('prime-orders-export-refused', refused('A\nB'))
    await flushPromises()
    // The board is left and shown again: what was told stays told.
    board!.stop()
    board = useOrderBoard()
    await board.start()
    await flushPromises()
    fire('prime-orders-export-refused', refused('A\nB', 'C\rD'))
    await flushPromises()
    expect(toasts()).toEqual([
      ['error', exportRefusedText('A\nB', 'the order id holds a line break')],
      ['error', exportRefusedText('C\rD', 'the order id holds a line break')],
    ])
    expect(toasts()[0][1]).toBe(
      'Order "A\\nB" was delivered, but it cannot be written to export.csv: the order id holds a line break. ' +
        'It stays in In Progress, and PrimeRX is not told of the delivery: record it there by hand.',
    )
    expect(board!.inProgress.value.map((o) => o.orderId)).toEqual(['A\nB'])
  })
})

const malformed = 'database error: database disk image is malformed'
const countsOf = (b: ReturnType<typeof useOrderBoard>) => b.tabs.value.map((t) => t.count)

describe('orders that cannot be read', () => {
  it.each<[string, (r: BoardRig) => void, string]>([
    [
      'the database refuses the reads',
      (r) => (r.shell.failing['plugin:sql|select'] = malformed),
      `The orders could not be read: ${malformed}`,
    ],
    [
      'the adapter answers a failure',
      (r) =>
        void vi.spyOn(r.plugin, 'listOrdersByStatus').mockResolvedValue({
          status: 'error',
          error: { type: 'connection', message: 'Plugin not configured' },
        }),
      'The orders could not be read: Plugin not configured',
    ],
  ])('%s: the board says so and counts nothing, instead of empty tabs', async (_, fault, text) => {
    rig = await startBoardRig('PrimeRX')
    rig.seed('N1', 0)
    fault(rig)
    board = useOrderBoard()
    await expect(board.start()).resolves.toBeUndefined()
    expect([board.readFailure.value, board.unread.value, countsOf(board)]).toEqual([
      text,
      true,
      [undefined, undefined, undefined, undefined],
    ])
  })

  it('keeps the lists when a later read fails, says so, and takes the notice back once one succeeds', async () => {
    const b = await open('PrimeRX', [
      ['N1', 0],
      ['P1', 1],
    ])
    rig!.shell.failing['plugin:sql|select'] = malformed
    rig!.seed('N2', 0)
    fire('prime-csv-processed', { newOrderCount: 1 })
    await flushPromises()
    expect([listsOf(b).new, listsOf(b).inProgress, b.readFailure.value, countsOf(b)]).toEqual([
      ['N1'],
      ['P1'],
      `The orders could not be read: ${malformed}`,
      [1, 1, 0, 0],
    ])
    delete rig!.shell.failing['plugin:sql|select']
    fire('prime-csv-processed', { newOrderCount: 0 })
    await flushPromises()
    expect([listsOf(b).new, b.readFailure.value]).toEqual([['N1', 'N2'], null])
  })

  it('reads all four lists again with the next import after a failed first read', async () => {
    rig = await startBoardRig('PrimeRX')
    rig.seed('N1', 0)
    rig.seed('D1', 2)
    rig.shell.failing['plugin:sql|select'] = malformed
    board = useOrderBoard()
    await board.start()
    delete rig.shell.failing['plugin:sql|select']
    fire('prime-csv-processed', { newOrderCount: 0 })
    await flushPromises()
    expect([listsOf(board), board.readFailure.value, board.unread.value, countsOf(board)]).toEqual([
      { new: ['N1'], inProgress: [], delivered: ['D1'], canceled: [] },
      null,
      false,
      [1, 0, 1, 0],
    ])
  })
})

describe('an import file the backend keeps refusing', () => {
  const notice = (reason: string) => `import.csv cannot be read: ${reason}. New orders wait until it is corrected.`
  const badRow =
    'CSV error: record 3 (line: 3, byte: 120): found record with 4 fields, but the previous record has 12 fields'
  const fullDisk = 'its orders cannot be saved in the database: database or disk is full'

  it.each<[string, BoardSystem, string | null, Array<string | null>, string | null]>([
    ['a board opened after the refusal shows it', 'PrimeRX', badRow, [], notice(badRow)],
    ['a refusal heard while open stands', 'PrimeRX', null, [fullDisk], notice(fullDisk)],
    ['a new reason replaces the old one', 'PrimeRX', badRow, [fullDisk], notice(fullDisk)],
    ['the notice goes once a run takes the file in', 'PrimeRX', badRow, [null], null],
    ['a ComputerRx board has no such file', 'ComputerRX', badRow, [], null],
  ])('%s', async (_, system, standing, heard, shown) => {
    rig = await startBoardRig(system, { commands: { get_prime_import_refusal: () => standing } })
    board = useOrderBoard()
    await board.start()
    for (const reason of heard) fire('prime-import-refusal', { reason })
    await flushPromises()
    expect(board.importNotice.value).toBe(shown)
    expect(rig.shell.commandsCalled('get_prime_import_refusal').length).toBe(system === 'PrimeRX' ? 1 : 0)
  })

  it('a change sent while the board asks is not overtaken by the older answer', async () => {
    let answer!: (reason: string | null) => void
    rig = await startBoardRig('PrimeRX', {
      commands: { get_prime_import_refusal: () => new Promise((resolve) => (answer = resolve)) },
    })
    board = useOrderBoard()
    const started = board.start()
    await vi.waitFor(() => expect(answer).toBeDefined())
    fire('prime-import-refusal', { reason: null })
    answer(badRow)
    await started
    await flushPromises()
    expect(board.importNotice.value).toBeNull()
  })
})
