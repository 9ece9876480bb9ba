// The order board mounted over a board system under test, with the toasts it
// shows; the hooks give each test a fresh one and take it down afterwards.
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeEach, vi } from 'vitest'
import { startBoardRig, type BoardRig, type BoardSystem } from '../../adapters/testing/board-fixtures'
import { recordToasts } from '../../shell/testing/toasts'
import OrderBoardView from '../OrderBoardView.vue'

export type SeededRow = [id: string, status: number, columns?: Record<string, unknown>]

export function boardView() {
  let rig: BoardRig | undefined
  let wrapper: VueWrapper | undefined
  let toasts: ReturnType<typeof recordToasts> = () => []
  beforeEach(() => {
    for (const method of ['info', 'error'] as const) vi.spyOn(console, method).mockImplementation(() => {})
    toasts = recordToasts()
  })
  afterEach(() => {
    wrapper?.unmount()
    rig?.stop()
    wrapper = rig = undefined
    vi.restoreAllMocks()
  })
  return {
    get rig() {
      return rig!
    },
    get wrapper() {
      return wrapper!
    },
    toasts: () => toasts(),
    async mount(system: BoardSystem, rows: SeededRow[], options: Parameters<typeof startBoardRig>[1] = {}) {
      rig = await startBoardRig(system, options)
      for (const [id, status, columns] of rows) rig.seed(id, status, columns)
      return this.remount()
    },
    /** A new board over the same tables, as on a return to the main screen. */
    async remount() {
      wrapper?.unmount()
      wrapper = mount(OrderBoardView, { attachTo: document.body })
      await flushPromises()
      return wrapper
    },
  }
}
