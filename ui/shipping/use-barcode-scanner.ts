// Tells a keyboard-wedge scanner's burst of key presses from typing, by timing
// alone, and hands the scanned text to the owner. A burst into a text field is
// that field's own input, and its Enter acts there: one burst, one action.
import { onMounted, onUnmounted } from 'vue'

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
}

/** The detector itself, for a listener the caller attaches. */
export function createScanDetector({
  onScan,
  minLength = 6,
  maxTimeBetweenChars = 50,
  scanCompleteDelay = 100,
}: BarcodeScannerOptions) {
  let buffer = ''
  let lastKeyTime = 0
  let timer: ReturnType<typeof setTimeout> | undefined

  const complete = () => {
    timer = undefined
    const scanned = buffer
    buffer = ''
    if (scanned.length >= minLength) onScan(scanned)
  }

  const onKeyDown = (event: KeyboardEvent) => {
    // Asked at every key, not when the burst ends: the field's Enter may have
    // disabled it (a search under way) and so moved the focus away.
    if (focusTakesText()) {
      buffer = ''
      return
    }
    const now = Date.now()
    if (now - lastKeyTime > maxTimeBetweenChars && buffer) buffer = ''
    // Every key keeps a burst alive, also the Shift of a scanner's capital letters.
    lastKeyTime = now
    if (event.key === 'Enter') {
      // The scanner's Enter would also press a focused button (Create Shipment).
      if (buffer.length >= minLength) event.preventDefault()
      return
    }
    if (event.key === 'Tab') {
      if (!buffer) return
      event.preventDefault()
      buffer += '\t'
    } else if (event.key.length === 1) {
      buffer += event.key
    } else {
      return
    }
    clearTimeout(timer)
    timer = setTimeout(complete, scanCompleteDelay)
  }

  const stop = () => {
    clearTimeout(timer)
    timer = undefined
    buffer = ''
  }

  return { onKeyDown, stop }
}

/** Listens to the whole page's key presses while the calling component is shown. */
export function useBarcodeScanner(options: BarcodeScannerOptions): void {
  const detector = createScanDetector(options)
  onMounted(() => window.addEventListener('keydown', detector.onKeyDown))
  onUnmounted(() => {
    window.removeEventListener('keydown', detector.onKeyDown)
    detector.stop()
  })
}
