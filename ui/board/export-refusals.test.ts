import { flushPromises } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { startBoardRig, type BoardRig } from '../adapters/testing/board-fixtures'
import { recordToasts } from '../shell/testing/toasts'
import { exportRefusedText } from './export-refusals'
import { useOrderBoard } from './use-order-board'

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

const fire = (event: string, payload: unknown) =>
  (window as unknown as { __veEmit: (e: string, p: unknown) => void }).__veEmit(event, payload)

async function showBoard() {
  board?.stop()
  board = useOrderBoard()
  await board.start()
  await flushPromises()
  return board
}

const refused = (...ids: string[]) => ({
  orders: ids.map((orderId) => ({ orderId, reason: 'the order id holds a line break' })),
})

describe('delivered orders that export.csv cannot take', () => {
  it('are told once each, also when the board is shown again, and stay in progress', async () => {
    rig = await startBoardRig('PrimeRX')
    rig.seed('A\nB', 1)
    const toasts = recordToasts()
    await showBoard()
    fire('prime-orders-export-refused', refused('A\nB'))
    fire('prime-orders-export-refused', refused('A\nB'))
    await flushPromises()
    await showBoard()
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
