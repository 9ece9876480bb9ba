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

function loggedWhenLong(log: (text: string) => void, show: Show): Show {
  return (message, data) => {
    const texts = [message, data?.description].filter((t): t is string => typeof t === 'string')
    if (texts.some(cutShort)) logWhole(log, texts.join('\n'))
    return show(message, data)
  }
}

const info = (text: string) => console.info(text)

// An error is something to act on: it stays until the person closes it.
const standing: ExternalToast = { duration: Infinity, closeButton: true }
const showError: Show = (message, data) => sonner.error(message, { ...standing, ...data })

export const toast = Object.assign(loggedWhenLong(info, sonner), sonner, {
  success: loggedWhenLong(info, sonner.success),
  info: loggedWhenLong(info, sonner.info),
  message: loggedWhenLong(info, sonner.message),
  loading: loggedWhenLong(info, sonner.loading),
  warning: loggedWhenLong((text) => console.warn(text), sonner.warning),
  error: loggedWhenLong((text) => console.error(text), showError),
})
