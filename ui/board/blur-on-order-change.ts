// Rows of the board's tables are kept by their place in the list, so a row element can
// come to show another order. A control left focused in it would then act on that order
// at the next Enter or Space, so the row lets go of the focus when its order changes.
import type { Directive } from 'vue'

export const vBlurOnOrderChange: Directive<HTMLElement, string> = {
  updated(row, { value, oldValue }) {
    const focused = document.activeElement
    if (value !== oldValue && focused instanceof HTMLElement && row.contains(focused)) focused.blur()
  },
}
