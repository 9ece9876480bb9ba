// Tells a keyboard-wedge scanner's burst of key presses from typing, by timing
// alone, and hands the scanned text to the owner. The rules, by name:
// - `elapsed`: keys are timed by their own time stamps, taken when the key was
//   pressed, not when the page gets round to them: keys that queued up behind a
//   busy page arrive in a rush, and the one gap that spans the stall is not a gap
//   between their presses. Stamps that jitter back a few ms are no gap.
// - `continuesBurst`: a burst goes on across gaps up to the quiet time; its first
//   two keys wait across one long pause, and a scanner that ends its codes with
//   Enter is waited for until its Enter.
// - `isScan`: a burst long enough, with mostly a scanner's gaps, is a scan.
// - `dropPersonsLead`: a person's keys just before a scan are no part of it.
// - `withholds`: no key of a burst acts on the focus.
// - `replaceTyping`: a burst into a text field is that field's own input, and its
//   Enter acts there: one burst, one action. It takes the place of the typing that
//   ran into it.
// - `onQuiet`, `arm`: a late completion timer looks again, and a completion waits
//   as long again as its latest key took to reach the page.
import { onMounted, onUnmounted } from 'vue'
import {
  continuesBurst,
  dropPersonsLead,
  elapsed,
  enterWait,
  headWaiting,
  isScan,
  newBurst,
  typingPause,
  type Burst,
  type ScanLimits,
} from './scan-burst'
import { caretOf, removeBetween, type Caret } from './typed-before-scan'

// The longest a completion waits on account of keys that reach the page late.
const longestLag = 1000
// How long after a burst a key is still taken for the scanner's.
const holdAfterBurst = 500

const notForText = new Set(['button', 'checkbox', 'color', 'file', 'image', 'radio', 'range', 'reset', 'submit'])

/** Whether key presses go into the focused element as text. */
export function focusTakesText(): boolean {
  const focused = document.activeElement
  if (focused instanceof HTMLTextAreaElement) return true
  if (focused instanceof HTMLInputElement) return !notForText.has(focused.type)
  return focused instanceof HTMLElement && focused.isContentEditable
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

type DetectorState = {
  burst: Burst
  // Time stamp of the latest key press, of a burst or not, and how many keys came
  // before it in its run of keys close together.
  lastPress?: number
  run: number
  // Where the run of keys close together under way started: the burst text's
  // length and the caret of a text field before its first key.
  runStart: number
  runCaret?: Caret
  // The caret of the text field before the first key of a person's typing under way.
  typingCaret?: Caret
  // Time stamp of the latest key with two others close before it: no person types
  // like that, and a key soon after is the scanner's, held back by a busy machine.
  lastBurstKey?: number
  // The scanner ended its last code with Enter, so its next burst is taken to end at
  // its Enter too: a busy machine can hand the keys on, or stamp them, further apart
  // than the quiet time, and only a code that comes without one falls back on it.
  endsAtEnter: boolean
  timer?: ReturnType<typeof setTimeout>
  timerDue: number
  // Keys whose press was kept from the focused element; so is their release, on
  // which a focused button takes a Space.
  withheld: Set<string>
}

// One key press as the rules see it.
type Key = {
  event: KeyboardEvent
  gap: number
  // Asked at every key, not when the burst ends: the field's Enter may have
  // disabled it (a search under way) and so moved the focus away.
  intoField: boolean
  caret?: Caret
  soonAfterBurst: boolean
  // It came after a pause that the burst's first two keys waited across.
  afterWaitingHead: boolean
  inBurst: boolean
  close: boolean
}

/** The detector itself, for a listener the caller attaches. */
export function createScanDetector({
  onScan,
  minLength = 6,
  maxTimeBetweenChars = 50,
  scanCompleteDelay = 100,
  now = () => performance.now(),
}: BarcodeScannerOptions) {
  const limits: ScanLimits = { minLength, maxTimeBetweenChars, scanCompleteDelay }
  const state: DetectorState = {
    burst: newBurst(),
    run: 0,
    runStart: 0,
    endsAtEnter: false,
    timerDue: 0,
    withheld: new Set(),
  }

  const finish = () => {
    clearTimeout(state.timer)
    state.timer = undefined
    const { burst } = state
    const scanned = isScan(burst, limits) && !burst.inField ? burst.text : ''
    burst.text = ''
    burst.spent = true
    if (scanned) onScan(scanned)
  }

  // `lag`: how long the latest key took from its press to the page. Keys handed on
  // that late may have more of the burst behind them, so the quiet time waits as long
  // again (within reason: keys stamped on another clock can seem any age).
  const arm = (lag = 0) => {
    clearTimeout(state.timer)
    const delay = (state.endsAtEnter ? enterWait : scanCompleteDelay) + Math.min(Math.max(lag, 0), longestLag)
    state.timerDue = now() + delay
    state.timer = setTimeout(onQuiet, delay)
  }

  const onQuiet = () => {
    // A timer this late ran behind a busy page, and the burst's next keys may be
    // queued behind it still: let them in and look again.
    if (now() - state.timerDue > maxTimeBetweenChars) return arm()
    // Too little for a scan: the next key, by its stamp, tells whether it goes on.
    if (!isScan(state.burst, limits)) return
    state.endsAtEnter = false
    finish()
  }

  const readKey = (event: KeyboardEvent): Key => {
    const intoField = focusTakesText()
    const gap = elapsed(event.timeStamp, state.lastPress)
    const sinceBurst = elapsed(event.timeStamp, state.lastBurstKey)
    const inBurst = continuesBurst(state.burst, gap, state.endsAtEnter, limits)
    return {
      event,
      gap,
      intoField,
      caret: intoField ? caretOf(document.activeElement) : undefined,
      soonAfterBurst: sinceBurst >= 0 && sinceBurst <= holdAfterBurst,
      afterWaitingHead: headWaiting(state.burst) && gap > scanCompleteDelay,
      inBurst,
      close: inBurst && gap <= maxTimeBetweenChars,
    }
  }

  // A person's typing starts after a pause, or after a scanner's keys.
  const followTyping = ({ gap, soonAfterBurst, caret }: Key) => {
    if (!(gap <= typingPause) || soonAfterBurst || state.typingCaret?.field !== caret?.field) state.typingCaret = caret
  }

  const startBurst = ({ gap, soonAfterBurst, caret }: Key) => {
    // A burst that stopped a quiet time ago is complete; one cut by a key from
    // another clock is dropped.
    if (gap >= 0 && !state.burst.spent) finish()
    state.burst = newBurst()
    state.burst.afterTyping = gap <= typingPause && !soonAfterBurst
    state.burst.caret = caret
    state.burst.typedFrom = state.typingCaret
  }

  // Counts the key into the burst's gaps and its run of keys close together.
  const countGap = (key: Key) => {
    const { burst } = state
    state.run = key.close ? state.run + 1 : 0
    if (state.run === 0) {
      state.runStart = burst.text.length
      state.runCaret = key.caret
    }
    if (key.close) burst.fastGaps++
    else if (key.inBurst) burst.slowGaps++
    if (key.close && burst.fastGaps === 1) dropPersonsLead(burst, state.runStart, state.runCaret)
    if (state.run >= 2) {
      state.lastBurstKey = key.event.timeStamp
      burst.scanner = true
    }
    if (key.intoField) burst.inField = true
  }

  // No key of a burst acts on the focus: a scanner's Space or Enter would press a
  // focused button (Create Shipment). An Enter right after a single key is a
  // person's quick Enter; no scan is that short. Keys soon after a burst, or inside
  // one, are the scanner's, however late they are stamped, as a person's key comes
  // later. A text field takes them as its own input.
  const withholds = ({ event, intoField, soonAfterBurst, inBurst, afterWaitingHead }: Key) => {
    const scannersKey = soonAfterBurst || (inBurst && (state.burst.scanner || afterWaitingHead))
    return !intoField && (state.run >= (event.key === 'Enter' ? 2 : 1) || scannersKey)
  }

  // A scan into a text field takes the place of the typing that ran into it.
  const replaceTyping = () => {
    const { burst } = state
    if (burst.typedFrom && burst.caret) removeBetween(burst.typedFrom, burst.caret)
    burst.typedFrom = undefined
  }

  // The key's part in the burst's text: Enter ends it, Tab and characters go in.
  const take = ({ event, inBurst }: Key) => {
    const { burst } = state
    if (event.key === 'Enter') {
      if (!inBurst) return
      if (isScan(burst, limits)) state.endsAtEnter = true
      finish()
      return
    }
    if (event.key === 'Tab') {
      if (inBurst) burst.text += '\t'
    } else if (event.key.length === 1) {
      burst.text += event.key
    }
    if (burst.inField && isScan(burst, limits)) replaceTyping()
    arm(now() - event.timeStamp)
  }

  const onKeyDown = (event: KeyboardEvent) => {
    const key = readKey(event)
    // Every key keeps a burst alive, also the Shift of a scanner's capital letters.
    state.lastPress = event.timeStamp
    followTyping(key)
    if (!key.inBurst) startBurst(key)
    countGap(key)
    if (withholds(key)) {
      event.preventDefault()
      state.withheld.add(event.key)
    }
    if (!state.burst.spent) take(key)
  }

  const onKeyUp = (event: KeyboardEvent) => {
    if (state.withheld.delete(event.key)) event.preventDefault()
  }

  const stop = () => {
    clearTimeout(state.timer)
    state.timer = undefined
    state.burst = newBurst()
    state.lastPress = undefined
    state.lastBurstKey = undefined
    state.typingCaret = undefined
    state.withheld.clear()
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
