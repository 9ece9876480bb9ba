// The search field is where the next step starts. Work that disables the focused
// control (a search, a booking) or takes it off the screen (a booked row) leaves
// the focus nowhere; when that work ends, the search field gets it back with its
// text selected: ready for the next scan, and a person can edit the text. Unless
// the person has gone on to another element meanwhile.
import { nextTick, watch } from 'vue'

export const searchFieldId = 'barcode_search'

const lost = (element: Element | null) =>
  !element || element === document.body || !element.isConnected || element.matches(':disabled')

export function focusSearchAfter(busy: () => boolean | undefined): void {
  let lostFrom: Element | null | undefined
  watch(
    () => Boolean(busy()),
    async (working) => {
      if (working) {
        const focused = document.activeElement
        lostFrom = lost(focused) ? focused : undefined
        return
      }
      if (lostFrom === undefined) return
      const from = lostFrom
      lostFrom = undefined
      await nextTick()
      const focused = document.activeElement
      if (focused !== from && !lost(focused)) return
      const field = document.getElementById(searchFieldId)
      if (!(field instanceof HTMLInputElement)) return
      field.focus()
      field.select()
    },
    // After the redraw, which disables the controls of the work under way.
    { flush: 'post' },
  )
}
