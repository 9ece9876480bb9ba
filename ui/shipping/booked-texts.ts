// What the user is told of an order the courier booked when a later step failed.
// The tracking number comes from the courier: shown as text, without control or
// direction characters, and cut to a length a toast can hold.
// Control characters (Cc) and the bidirectional marks, embeddings and isolates.
const unshowable = /[\p{Cc}\u200e\u200f\u202a-\u202e\u2066-\u2069]/gu
const shownLength = 40

export function trackingForDisplay(tracking: string): string {
  const chars = [...tracking.replace(unshowable, '\uFFFD')]
  return chars.length > shownLength ? `${chars.slice(0, shownLength).join('')}…` : chars.join('')
}

/** The order is booked and recorded; only its label could not be made or printed. */
export const labelFailedText = (tracking: string, reason: string) =>
  `The order is booked at the courier as ${trackingForDisplay(tracking)} and recorded; only its label failed: ${reason}`
