// The countdowns of the toasts on screen. A toast goes when its time is up; while the
// person points at the toasts, works in them or the window is hidden, the countdowns
// stand still, so nothing goes by unread.
import { onBeforeUnmount, watch, type Ref } from 'vue'
import type { ToastT } from 'vue-sonner'

/** How long a toast stays when it names no time of its own. */
export const toastLifetimeMs = 4000

type Countdown = { toast: ToastT; leftMs: number; startedAt: number; timer?: ReturnType<typeof setTimeout> }

const lifetimeOf = (t: ToastT) => (t.type === 'loading' ? Infinity : (t.duration ?? toastLifetimeMs))

export function useToastTimers(toasts: Ref<ToastT[]>, held: Ref<boolean>, timeUp: (t: ToastT) => void) {
  const countdowns = new Map<ToastT['id'], Countdown>()
  const running = () => !held.value && !document.hidden

  function start(c: Countdown) {
    if (!Number.isFinite(c.leftMs) || c.timer !== undefined) return
    c.startedAt = Date.now()
    c.timer = setTimeout(() => {
      countdowns.delete(c.toast.id)
      timeUp(c.toast)
    }, c.leftMs)
  }

  function stop(c: Countdown) {
    if (c.timer === undefined) return
    clearTimeout(c.timer)
    c.timer = undefined
    c.leftMs -= Date.now() - c.startedAt
  }

  // A toast given again under its id (a loading toast that ends) counts from its new time.
  watch(toasts, (now) => {
    const ids = new Set(now.map((t) => t.id))
    for (const [id, c] of countdowns)
      if (!ids.has(id)) {
        stop(c)
        countdowns.delete(id)
      }
    for (const t of now) {
      const known = countdowns.get(t.id)
      if (known?.toast === t) continue
      if (known) stop(known)
      const c: Countdown = { toast: t, leftMs: lifetimeOf(t), startedAt: 0 }
      countdowns.set(t.id, c)
      if (running()) start(c)
    }
  })

  const holdOrRun = () => countdowns.forEach(running() ? start : stop)
  watch(held, holdOrRun)
  document.addEventListener('visibilitychange', holdOrRun)
  onBeforeUnmount(() => {
    document.removeEventListener('visibilitychange', holdOrRun)
    countdowns.forEach(stop)
    countdowns.clear()
  })
}
