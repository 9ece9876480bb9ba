// A pharmacy view's column read as text: nothing, null, the empty text and a numeric
// zero all read as the empty text.
export function columnText(row: Record<string, unknown>, column: string): string {
  const value = row[column]
  if (value === undefined || value === null || value === 0) return ''
  return String(value)
}

/** The first n characters; a missing text counts as empty. */
export const cut = (text: string | undefined, n: number): string => (text ?? '').slice(0, n)
