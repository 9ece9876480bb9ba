// Where the caret of a text field stood at a key press: the text a person typed
// into the field lies between two such carets, and a scan that ran into it
// takes its place.

type TextField = HTMLInputElement | HTMLTextAreaElement
export type Caret = { field: TextField; at: number }

export function caretOf(element: Element | null): Caret | undefined {
  if (!(element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement)) return undefined
  // Some kinds of input (email, number) tell no caret.
  const at = element.selectionStart
  return at === null ? undefined : { field: element, at }
}

/** Takes the text between two carets of one field out, as the field's own input would. */
export function removeBetween(from: Caret, to: Caret): void {
  const { field } = from
  if (to.field !== field || to.at <= from.at || to.at > field.value.length) return
  field.setRangeText('', from.at, to.at)
  field.dispatchEvent(new Event('input', { bubbles: true }))
}
