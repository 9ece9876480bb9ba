// One booking, whichever screen starts it: book at the courier, record it, write it
// back to the pharmacy system, print its label. The screen gives its own courier
// call, record and write-back; a booking it holds on to after a failed step resumes
// at that step, so a second press never books the order twice.
import type { LabelData, printLabel } from '../label'
import { errorMessage } from '../shell/error-message'
import { isError } from '../shell/result'
import { labelFailedText } from './booked-texts'
import { confirmBookAgain, type CourierAttempt } from './courier-attempts'

/** The steps a booked order has done; each done stays done for the next press. */
export type BookingProgress = { recorded: boolean; writtenBack: boolean }

export type BookingSteps<B extends BookingProgress> = {
  /** The order's courier attempt that has no stored answer, if any. */
  standing: CourierAttempt | null
  /** Books at the courier: the booked order, why it was not booked, or null when there is nothing to tell. */
  book: () => Promise<B | string | null>
  /** Each answers why it stopped, or null when done. */
  record: (booked: B) => Promise<string | null>
  clearAttempts: (booked: B) => Promise<void>
  writeBack: (booked: B) => Promise<string | null>
  /** The label of the booked order, once recorded and written back. */
  label: (booked: B) => BookedLabel
  print: typeof printLabel
  /** Called when only the label is left to do. */
  printing?: () => void
}

export type BookedLabel = { data: LabelData; copies: number; tracking: string }

export type BookingStep = 'book' | 'record' | 'write back' | 'print'

/** How a press ended: the order finished, nothing booked and nothing to tell, or the step that stopped it. */
export type BookingEnd = { ended: 'done' } | { ended: 'not booked' } | { ended: BookingStep; why: string }

/** A page error's text with its kind ("Error: …"), as the screens show a throw. */
export const failureText = (err: unknown) => errorMessage(err instanceof Error ? String(err) : err)

/** Prints a booked order's label: null once printed, else what to tell (the order stays booked). */
export async function printBookedLabel(print: typeof printLabel, label: BookedLabel): Promise<string | null> {
  const printed = await print(label.data, { copies: label.copies }).catch((err: unknown) => ({
    status: 'error' as const,
    error: { message: failureText(err) },
  }))
  return isError(printed) ? labelFailedText(label.tracking, printed.error.message) : null
}

/**
 * One press: books when `held` has nothing yet (asking first over a standing
 * attempt), hands the booked order to `hold` before any later step can fail, then
 * does the steps still to do. A throw from a step leaves the held order as it was.
 */
export async function runBooking<B extends BookingProgress>(
  held: B | null,
  hold: (booked: B) => void,
  steps: BookingSteps<B>,
): Promise<BookingEnd> {
  let booked = held
  if (!booked) {
    if (steps.standing && !confirmBookAgain(steps.standing)) return { ended: 'not booked' }
    const answer = await steps.book()
    if (answer === null) return { ended: 'not booked' }
    if (typeof answer === 'string') return { ended: 'book', why: answer }
    booked = answer
    hold(booked)
  }
  if (!booked.recorded) {
    const why = await steps.record(booked)
    if (why !== null) return { ended: 'record', why }
    booked.recorded = true
    await steps.clearAttempts(booked)
  }
  if (!booked.writtenBack) {
    const why = await steps.writeBack(booked)
    if (why !== null) return { ended: 'write back', why }
    booked.writtenBack = true
  }
  steps.printing?.()
  const why = await printBookedLabel(steps.print, steps.label(booked))
  return why === null ? { ended: 'done' } : { ended: 'print', why }
}
