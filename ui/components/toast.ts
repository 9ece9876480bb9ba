// The page's toasts; they appear in the one toaster of app-provider. The toaster
// shows a few lines of a toast at most, and an error in a box of its own that
// scrolls; a long text (a courier's refusal of many kilobytes) is also written to
// the log whole, where staff and support can read it.
import { toast as sonner, type ExternalToast } from 'vue-sonner'

type Show = (message: Parameters<typeof sonner>[0], data?: ExternalToast) => string | number

/** For a text the caller keeps short itself, which is shown without the line limit. */
export const wholeToast = { class: 'whole-toast' }

/** Longest text, in characters and in lines, that a toast is sure to show in full. */
export const shownInFull = { characters: 200, lines: 4 }

const cutShort = (text: string) => text.length > shownInFull.characters || text.split('\n').length > shownInFull.lines

// The log keeps a line of up to 64 KB whole; a longer text goes in numbered parts.
const partLength = 16_000

function logWhole(log: (text: string) => void, text: string) {
  const points = [...text]
  const parts = Math.ceil(points.length / partLength)
  if (parts <= 1) return log(`The toast shows only the start of: ${text}`)
  for (let i = 0; i < parts; i++)
    log(
      `The toast shows only the start of (part ${i + 1} of ${parts}): ${points.slice(i * partLength, (i + 1) * partLength).join('')}`,
    )
}

/** How many toasts the toaster shows stacked; older ones are hidden behind them. */
export const visibleToasts = 3

type Live = ReturnType<typeof sonner.getToasts>[number]
const expires = (shown: Live) =>
  !('dismiss' in shown) && shown.type !== 'loading' && Number.isFinite(shown.duration ?? 0)

// A toast hidden behind newer ones that would time out goes at once: it would run out
// unseen, or show for a moment as the ones in front go. Booking after booking, a toast
// every few tenths of a second, the list would otherwise hold twenty of them.
function dropHiddenExpiring() {
  const newestFirst = [...sonner.getToasts()].reverse()
  for (const hidden of newestFirst.slice(visibleToasts)) if (expires(hidden)) sonner.dismiss(hidden.id)
}

// Shows the toast, with its whole text also in the log when the toast may cut it
// short, and lets go of the toasts it hides.
function shownWith(log: (text: string) => void, show: Show): Show {
  return (message, data) => {
    const texts = [message, data?.description].filter((t): t is string => typeof t === 'string')
    if (texts.some(cutShort)) logWhole(log, texts.join('\n'))
    const id = show(message, data)
    dropHiddenExpiring()
    return id
  }
}

const info = (text: string) => console.info(text)

// An error is something to act on: it stays until the person closes it.
const standing: ExternalToast = { duration: Infinity, closeButton: true }
const showError: Show = (message, data) => sonner.error(message, { ...standing, ...data })

export const toast = Object.assign(shownWith(info, sonner), sonner, {
  success: shownWith(info, sonner.success),
  info: shownWith(info, sonner.info),
  message: shownWith(info, sonner.message),
  loading: shownWith(info, sonner.loading),
  warning: shownWith((text) => console.warn(text), sonner.warning),
  error: shownWith((text) => console.error(text), showError),
})
