// Tells a keyboard-wedge scanner's burst of key presses from typing, by timing
// alone, and hands the scanned text to the owner wherever the focus is.
import { onMounted, onUnmounted } from 'vue'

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
    const now = Date.now()
    if (now - lastKeyTime > maxTimeBetweenChars && buffer) buffer = ''
    // Every key keeps a burst alive, also the Shift of a scanner's capital letters.
    lastKeyTime = now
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
