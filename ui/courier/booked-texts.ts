// What the user is told of an order the courier booked when a later step failed.
// The tracking number and the label's complaint may carry the courier's text:
// shown without control or direction characters, and cut to a length a toast can hold.

// Control characters (Cc) and the bidirectional marks, embeddings and isolates.
const unshowable = /[\p{Cc}\u200e\u200f\u202a-\u202e\u2066-\u2069]/gu

/** The text as a toast or notice shows what came from outside: no controls, at most `length` long. */
export function forDisplay(text: string, length: number): string {
  const chars = [...text.replace(unshowable, '\uFFFD')]
  return chars.length > length ? `${chars.slice(0, length).join('')}…` : chars.join('')
}

export const trackingForDisplay = (tracking: string) => forDisplay(tracking, 40)

/** The order is booked and recorded; only its label could not be made or printed. */
export const labelFailedText = (tracking: string, reason: string) =>
  `The order is booked at the courier as ${trackingForDisplay(tracking)} and recorded; only its label failed: ${forDisplay(reason, 200)}`
