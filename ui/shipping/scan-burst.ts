// One burst of keys close together, as the scan detector follows it, and the rules
// that read it. Times are in milliseconds on the keys' own stamps.
import type { Caret } from './typed-before-scan'

// How long a burst from a scanner that ends its codes with Enter waits for it.
export const enterWait = 1000
// How long a burst's first two keys wait for the rest: a busy X server can hold
// the rest of a code back that long.
const headWait = 1000
// Keys no further apart than this may be one person's typing.
export const typingPause = 500
// The page converts the X server's key times to its own clock, and the stamps
// jitter by a millisecond or two: a key can be stamped just before the one before it.
const stampJitter = 5

export type ScanLimits = {
  /** Fewest characters that count as a scan. */
  minLength: number
  /** Longest gap between two key presses of one scan. */
  maxTimeBetweenChars: number
  /** Quiet time after the last character that ends a scan. */
  scanCompleteDelay: number
}

export type Burst = {
  text: string
  // Its gaps: within the longest gap of a scan, or longer but short of the quiet
  // time. A busy machine stamps a scanner's keys that far apart now and then; a
  // person's keys are mostly that far apart.
  fastGaps: number
  slowGaps: number
  // Three of its keys came close together, as no person types.
  scanner: boolean
  // It started amid a person's typing.
  afterTyping: boolean
  // It went into a text field, as that field's own input; the caret there before
  // its first key, and before the person's typing it ran into.
  inField: boolean
  caret?: Caret
  typedFrom?: Caret
  // It has been handed on or cut; the rest of its keys only go unheard.
  spent: boolean
}

export const newBurst = (): Burst => ({
  text: '',
  fastGaps: 0,
  slowGaps: 0,
  scanner: false,
  afterTyping: false,
  inField: false,
  spent: false,
})

/** Time from one stamp to a later one; a stamp that jittered back counts as none. */
export function elapsed(stamp: number, since: number | undefined): number {
  if (since === undefined) return Infinity
  const gap = stamp - since
  return gap < 0 && gap >= -stampJitter ? 0 : gap
}

/** Long enough, and mostly a scanner's gaps. */
export const isScan = (burst: Burst, { minLength }: ScanLimits) =>
  burst.text.length >= minLength && burst.fastGaps > burst.slowGaps

/** Two keys close together after quiet, and no more yet: a scanner's head, or a person's quick pair. */
export const headWaiting = (burst: Burst) =>
  !burst.scanner && burst.fastGaps > 0 && burst.slowGaps === 0 && !burst.afterTyping

/**
 * Whether a key `gap` after the last one belongs to the burst. A key stamped well
 * before the last one comes from another clock (keys made up by a tool rather than
 * the X server): no sign of a burst.
 */
export function continuesBurst(burst: Burst, gap: number, endsAtEnter: boolean, limits: ScanLimits): boolean {
  if (gap < 0) return false
  if (gap <= limits.scanCompleteDelay) return true
  if (burst.spent) return false
  if (headWaiting(burst)) return gap <= headWait
  // A scanner that ends its codes with Enter has not ended this one yet.
  return endsAtEnter && burst.scanner && gap <= enterWait
}

/**
 * Leaves out the keys before the burst's first two close together, if a person's:
 * more than one slow gap, or one after typing. A lone slow key after quiet is the
 * scanner's, a gap a busy machine stretched. `runStart`: where in the text, and at
 * which caret, the keys close together started.
 */
export function dropPersonsLead(burst: Burst, runStart: number, runCaret: Caret | undefined): void {
  if (burst.slowGaps === 0 || (burst.slowGaps === 1 && !burst.afterTyping)) return
  burst.text = burst.text.slice(runStart)
  burst.slowGaps = 0
  burst.afterTyping = false
  burst.caret = runCaret
}
