// The rows of a board's table are kept in slots: an order keeps its row element for
// as long as it is drawn, and an order that comes into view takes the row of one that
// left, in the order they were drawn. A booked order leaving the top of the list then
// moves one row instead of setting every row's texts anew, and a keystroke that brings
// other orders into view sets the texts of rows already drawn instead of building new
// ones. A row element can so come to show another order (see blur-on-order-change).
import { computed } from 'vue'

/** The key of each drawn row, in the order of `rows()`. */
export function useRowSlots<T>(rows: () => T[], idOf: (row: T) => string) {
  let slotOf = new Map<string, number>()
  let drawn: string[] = []
  let nextSlot = 0
  return computed(() => {
    const ids = rows().map(idOf)
    const present = new Set(ids)
    const freed = drawn.filter((id) => !present.has(id)).map((id) => slotOf.get(id) as number)
    const slots = new Map<string, number>()
    const keys = ids.map((id) => {
      // The same order twice gets a second row of its own.
      if (slots.has(id)) return nextSlot++
      const slot = slotOf.get(id) ?? freed.shift() ?? nextSlot++
      slots.set(id, slot)
      return slot
    })
    slotOf = slots
    drawn = ids
    return keys
  })
}
