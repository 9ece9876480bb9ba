// The status line beside a test button (a test print, a connection test): busy
// while it runs, a success notice that clears itself, a failure that stays.
import { getCurrentScope, onScopeDispose, ref } from 'vue'
import { errorMessage } from '../shell/error-message'

export type AttemptStatus = 'idle' | 'success' | 'error'

export const SUCCESS_NOTICE_MS = 3000

export function useAttemptStatus(noticeMs = SUCCESS_NOTICE_MS) {
  const busy = ref(false)
  const status = ref<AttemptStatus>('idle')
  const message = ref('')
  // The one pending reset; a new attempt or a new outcome cancels it, so it can only
  // ever clear the success it was started for.
  let reset: ReturnType<typeof setTimeout> | undefined

  const cancelReset = () => {
    clearTimeout(reset)
    reset = undefined
  }
  if (getCurrentScope()) onScopeDispose(cancelReset)

  function succeed(text: string): void {
    cancelReset()
    status.value = 'success'
    message.value = text
    reset = setTimeout(() => {
      reset = undefined
      status.value = 'idle'
      message.value = ''
    }, noticeMs)
  }

  function fail(text: string): void {
    cancelReset()
    status.value = 'error'
    message.value = text
  }

  /**
   * Runs one attempt unless one is running. The earlier outcome stays visible
   * meanwhile; `attempt` answers the success text or an error text, or throws.
   */
  async function run(attempt: () => Promise<{ ok: true; text: string } | { ok: false; text: string }>): Promise<void> {
    if (busy.value) return
    busy.value = true
    cancelReset()
    try {
      const outcome = await attempt()
      if (outcome.ok) succeed(outcome.text)
      else fail(outcome.text)
    } catch (err) {
      fail(errorMessage(err))
    } finally {
      busy.value = false
    }
  }

  return { busy, status, message, run }
}
