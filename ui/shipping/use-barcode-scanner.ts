// Tells a keyboard-wedge scanner's burst of key presses from typing, by timing
// alone, and hands the scanned text to the owner. A burst into a text field is
// that field's own input, and its Enter acts there: one burst, one action.
//
// Keys are timed by their own time stamps, taken when the key was pressed, not
// when the page gets round to them: keys that queued up behind a busy page
// arrive in a rush, and the one gap that spans the stall is not a gap between
// their presses.
import { onMounted, onUnmounted } from 'vue'
import { caretOf, removeBetween, type Caret } from './typed-before-scan'

// The longest a completion waits on account of keys that reach the page late.
const longestLag = 1000
// How long a burst from a scanner that ends its codes with Enter waits for it.
const enterWait = 1000
// How long a burst's first two keys wait for the rest: a busy X server can hold
// the rest of a code back that long.
const headWait = 1000
// How long after a burst a key is still taken for the scanner's.
const holdAfterBurst = 500
// Keys no further apart than this may be one person's typing.
const typingPause = 500
// The page converts the X server's key times to its own clock, and the stamps
// jitter by a millisecond or two: a key can be stamped just before the one before it.
const stampJitter = 5

const notForText = new Set(['button', 'checkbox', 'color', 'file', 'image', 'radio', 'range', 'reset', 'submit'])

/** Whether key presses go into the focused element as text. */
export function focusTakesText(): boolean {
  const focused = document.activeElement
  if (focused instanceof HTMLTextAreaElement) return true
  if (focused instanceof HTMLInputElement) return !notForText.has(focused.type)
  return focused instanceof HTMLElement && focused.isContentEditable
}

/** Milliseconds from one stamp to a later one; a stamp that jittered back counts as none. */
function elapsed(stamp: number, since: number | undefined): number {
  if (since === undefined) return Infinity
  const gap = stamp - since
  return gap < 0 && gap >= -stampJitter ? 0 : gap
}

export type BarcodeScannerOptions = {
  onScan: (text: string) => void
  /** Fewest characters that count as a scan. */
  minLength?: number
  /** Longest gap in milliseconds between two key presses of one scan. */
  maxTimeBetweenChars?: number
  /** Quiet time in milliseconds after the last character that ends a scan. */
  scanCompleteDelay?: number
  /** The page's clock, on which the completion timer is checked for lateness. */
  now?: () => number
}

/** The detector itself, for a listener the caller attaches. */
export function createScanDetector({
  onScan,
  minLength = 6,
  maxTimeBetweenChars = 50,
  scanCompleteDelay = 100,
  now = () => performance.now(),
}: BarcodeScannerOptions) {
  let buffer = ''
  // Time stamp of the latest key press, of a burst or not, and how many keys
  // came before it in its run of keys close together.
  let lastPress: number | undefined
  let run = 0
  // Where the run of keys close together under way started: the buffer's length
  // and the caret of a text field before its first key.
  let runStart = 0
  let runCaret: Caret | undefined
  // The gaps inside the burst under way: within the longest gap of a scan, or
  // longer but short of the quiet time. A busy machine stamps a scanner's keys
  // that far apart now and then; a person's keys are mostly that far apart.
  let fastGaps = 0
  let slowGaps = 0
  // Three keys of the burst under way came close together, as no person types.
  let scannerBurst = false
  // The burst under way started amid a person's typing.
  let afterTyping = false
  // The burst under way went into a text field, as that field's own input; the
  // caret there before its first key, and before the person's typing it ran into.
  let inField = false
  let burstCaret: Caret | undefined
  let typedFrom: Caret | undefined
  // The caret of the text field before the first key of a person's typing under way.
  let typingCaret: Caret | undefined
  // Time stamp of the latest key with two others close before it: no person types
  // like that, and a key soon after is the scanner's, held back by a busy machine.
  let lastBurstKey: number | undefined
  // The burst under way has been handed on or cut; the rest of its keys only go unheard.
  let spent = false
  let timer: ReturnType<typeof setTimeout> | undefined
  let timerDue = 0
  // Keys whose press was kept from the focused element; so is their release,
  // on which a focused button takes a Space.
  const withheld = new Set<string>()
  // The scanner ended its last code with Enter, so its next burst is taken to end at
  // its Enter too: a busy machine can hand the keys on, or stamp them, further apart
  // than the quiet time, and only a code that comes without one falls back on it.
  let endsAtEnter = false

  const isScan = () => buffer.length >= minLength && fastGaps > slowGaps
  // Two keys close together after quiet, and no more yet: a scanner's head, or a
  // person's quick pair.
  const headWaiting = () => !scannerBurst && fastGaps > 0 && slowGaps === 0 && !afterTyping

  const startBurst = () => {
    buffer = ''
    fastGaps = 0
    slowGaps = 0
    scannerBurst = false
    afterTyping = false
    inField = false
    burstCaret = undefined
    typedFrom = undefined
    spent = false
  }

  const finish = () => {
    clearTimeout(timer)
    timer = undefined
    const scanned = isScan() && !inField ? buffer : ''
    buffer = ''
    spent = true
    if (scanned) onScan(scanned)
  }

  // `lag`: how long the latest key took from its press to the page. Keys handed on
  // that late may have more of the burst behind them, so the quiet time waits as long
  // again (within reason: keys stamped on another clock can seem any age).
  const arm = (lag = 0) => {
    clearTimeout(timer)
    const delay = (endsAtEnter ? enterWait : scanCompleteDelay) + Math.min(Math.max(lag, 0), longestLag)
    timerDue = now() + delay
    timer = setTimeout(onQuiet, delay)
  }

  const onQuiet = () => {
    // A timer this late ran behind a busy page, and the burst's next keys may be
    // queued behind it still: let them in and look again.
    if (now() - timerDue > maxTimeBetweenChars) return arm()
    // Too little for a scan: the next key, by its stamp, tells whether it goes on.
    if (!isScan()) return
    endsAtEnter = false
    finish()
  }

  // Whether a key `gap` ms after the last one belongs to the burst under way. A key
  // stamped well before the last one comes from another clock (keys made up by a tool
  // rather than the X server): no sign of a burst.
  const continuesBurst = (gap: number) => {
    if (gap < 0) return false
    if (gap <= scanCompleteDelay) return true
    if (spent) return false
    if (headWaiting()) return gap <= headWait
    // A scanner that ends its codes with Enter has not ended this one yet.
    return endsAtEnter && scannerBurst && gap <= enterWait
  }

  // Keys before a burst's first two close together, if a person's: more than one
  // slow gap, or one after typing. A lone slow key after quiet is the scanner's, a
  // gap a busy machine stretched.
  const dropPersonsLead = () => {
    if (slowGaps === 0 || (slowGaps === 1 && !afterTyping)) return
    buffer = buffer.slice(runStart)
    slowGaps = 0
    afterTyping = false
    burstCaret = runCaret
  }

  // A scan into a text field takes the place of the typing that ran into it.
  const replaceTyping = () => {
    if (typedFrom && burstCaret) removeBetween(typedFrom, burstCaret)
    typedFrom = undefined
  }

  const withhold = (event: KeyboardEvent) => {
    event.preventDefault()
    withheld.add(event.key)
  }

  const onKeyDown = (event: KeyboardEvent) => {
    // Asked at every key, not when the burst ends: the field's Enter may have
    // disabled it (a search under way) and so moved the focus away.
    const intoField = focusTakesText()
    const caret = intoField ? caretOf(document.activeElement) : undefined
    const gap = elapsed(event.timeStamp, lastPress)
    // Every key keeps a burst alive, also the Shift of a scanner's capital letters.
    lastPress = event.timeStamp
    const sinceBurst = elapsed(event.timeStamp, lastBurstKey)
    const soonAfterBurst = sinceBurst >= 0 && sinceBurst <= holdAfterBurst
    // A person's typing starts after a pause, or after a scanner's keys.
    if (!(gap <= typingPause) || soonAfterBurst || typingCaret?.field !== caret?.field) typingCaret = caret
    const waitedHead = headWaiting() && gap > scanCompleteDelay
    const inBurst = continuesBurst(gap)
    const close = inBurst && gap <= maxTimeBetweenChars
    if (!inBurst) {
      // A burst that stopped a quiet time ago is complete; one cut by a key from
      // another clock is dropped.
      if (gap >= 0 && !spent) finish()
      startBurst()
      afterTyping = gap <= typingPause && !soonAfterBurst
      burstCaret = caret
      typedFrom = typingCaret
    }
    run = close ? run + 1 : 0
    if (run === 0) {
      runStart = buffer.length
      runCaret = caret
    }
    if (close) fastGaps++
    else if (inBurst) slowGaps++
    if (close && fastGaps === 1) dropPersonsLead()
    if (run >= 2) {
      lastBurstKey = event.timeStamp
      scannerBurst = true
    }
    if (intoField) inField = true
    // No key of a burst acts on the focus: a scanner's Space or Enter would press
    // a focused button (Create Shipment). An Enter right after a single key is
    // a person's quick Enter; no scan is that short. Keys soon after a burst, or
    // inside one, are the scanner's, however late they are stamped, as a person's
    // key comes later. A text field takes them as its own input.
    const scannersKey = soonAfterBurst || (inBurst && (scannerBurst || waitedHead))
    if (!intoField && (run >= (event.key === 'Enter' ? 2 : 1) || scannersKey)) withhold(event)
    if (spent) return
    if (event.key === 'Enter') {
      if (!inBurst) return
      if (isScan()) endsAtEnter = true
      finish()
      return
    }
    if (event.key === 'Tab') {
      if (inBurst) buffer += '\t'
    } else if (event.key.length === 1) {
      buffer += event.key
    }
    if (inField && isScan()) replaceTyping()
    arm(now() - event.timeStamp)
  }

  const onKeyUp = (event: KeyboardEvent) => {
    if (withheld.delete(event.key)) event.preventDefault()
  }

  const stop = () => {
    clearTimeout(timer)
    timer = undefined
    startBurst()
    lastPress = undefined
    lastBurstKey = undefined
    typingCaret = undefined
    withheld.clear()
  }

  return { onKeyDown, onKeyUp, stop }
}

/** Listens to the whole page's key presses while the calling component is shown. */
export function useBarcodeScanner(options: BarcodeScannerOptions): void {
  const detector = createScanDetector(options)
  onMounted(() => {
    window.addEventListener('keydown', detector.onKeyDown)
    window.addEventListener('keyup', detector.onKeyUp)
  })
  onUnmounted(() => {
    window.removeEventListener('keydown', detector.onKeyDown)
    window.removeEventListener('keyup', detector.onKeyUp)
    detector.stop()
  })
}
