// A tab's filtered list. Its search texts are made in a task of their own once the
// list is on screen: the first frame does not wait for them, and the first
// keystroke finds them ready.
import { computed, watch } from 'vue'
import type { PharmacyOrder } from '../adapters/plugin'
import { orderSearch, type SearchField } from './order-rules'

// A task queued from an animation frame runs after that frame is painted.
const afterPaint = (job: () => void) => requestAnimationFrame(() => setTimeout(job))

export function useOrderFilter(orders: () => PharmacyOrder[], query: () => string, fields: SearchField[]) {
  const search = orderSearch(fields)
  watch(
    orders,
    (list) =>
      afterPaint(() => {
        if (orders() === list) search.prepare(list)
      }),
    { immediate: true },
  )
  return { filtered: computed(() => search(orders(), query())), follow: search.follow }
}
