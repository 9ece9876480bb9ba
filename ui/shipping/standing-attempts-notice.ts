// Once a run: the courier orders sent before (this run or one that was killed)
// whose answer never got stored. The courier may have them; staff check there.
import { toast, wholeToast } from '../components/toast'
import { getAppDb } from '../courier/app-db'
import { forDisplay } from '../courier/booked-texts'
import { attemptTime, type CourierAttempt } from '../courier/courier-attempts'

// The list is shown whole, so it is kept short: five at most, names cut.
const shownAtMost = 5
const nameLength = 40
let listed = false

const cut = (text: string) => forDisplay(text, nameLength)
const named = (a: CourierAttempt) =>
  a.customer ? `${cut(a.customer)}, ${cut(a.orderRef)}` : `Order ${cut(a.orderRef)}`
const line = (a: CourierAttempt) =>
  a.courierOrderId !== null
    ? `${named(a)}: booked as courier order ${a.courierOrderId} without a tracking number`
    : `${named(a)}: attempt at ${attemptTime(a)}`

export function standingAttemptsText(attempts: CourierAttempt[]): string {
  const shown = attempts.slice(0, shownAtMost).map(line)
  if (attempts.length > shownAtMost) shown.push(`and ${attempts.length - shownAtMost} more`)
  return `The courier may already have these orders, sent without a stored answer: ${shown.join('; ')}. Check them at the courier before booking them again.`
}

export async function listStandingAttemptsOnce(): Promise<void> {
  if (listed) return
  listed = true
  try {
    const attempts = await getAppDb().standingAttempts()
    if (attempts.length > 0) toast.warning(standingAttemptsText(attempts), { ...wholeToast, duration: 30_000 })
  } catch (err) {
    console.error('The standing courier attempts could not be read:', err)
  }
}
