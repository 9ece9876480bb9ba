// The status line beside a test button (a test print, a connection test): busy
// while it runs, a success notice that clears itself, a failure that stays.
import { getCurrentScope, onScopeDispose, ref } from 'vue'
import { errorMessage } from '../../shell/error-message'

export type AttemptStatus = 'idle' | 'success' | 'error'

export const SUCCESS_NOTICE_MS = 3000

export type AttemptOutcome = { ok: true; text: string } | { ok: false; text: string; brief?: boolean }

/** `noticeMs` null keeps a success until the next attempt. */
export function useAttemptStatus(noticeMs: number | null = SUCCESS_NOTICE_MS) {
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

  function clear(): void {
    cancelReset()
    status.value = 'idle'
    message.value = ''
  }

  function show(outcome: AttemptStatus, text: string, brief: boolean): void {
    cancelReset()
    status.value = outcome
    message.value = text
    if (brief && noticeMs !== null) {
      reset = setTimeout(() => {
        reset = undefined
        clear()
      }, noticeMs)
    }
  }

  /**
   * Runs one attempt unless one is running. The earlier outcome stays visible
   * meanwhile, unless `fresh` takes it away at the start; `attempt` answers the success text or an error text (`brief` when
   * it is a notice that clears itself like a success), or throws.
   */
  async function run(attempt: () => Promise<AttemptOutcome>, { fresh = false } = {}): Promise<void> {
    if (busy.value) return
    busy.value = true
    if (fresh) clear()
    else cancelReset()
    try {
      const outcome = await attempt()
      if (outcome.ok) show('success', outcome.text, true)
      else show('error', outcome.text, outcome.brief === true)
    } catch (err) {
      show('error', errorMessage(err), false)
    } finally {
      busy.value = false
    }
  }

  return { busy, status, message, run, clear }
}

export type AttemptState = ReturnType<typeof useAttemptStatus>
