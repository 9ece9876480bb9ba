// Courier orders sent whose answer is not stored yet. A row is written before the
// order POST and deleted once the answer is kept; one that stands means the
// courier may have the order, so booking it again must ask first.
import { hoursAndMinutes, twoDigits } from '../shell/clock-text'
import type { SqlDatabase } from '../shell/sql'

/** Which order an attempt is for: a board order's id, or a customer and prescription. */
export type AttemptKey = { pharmacySoftware: string; orderRef: string; customer: string }

export type CourierAttempt = AttemptKey & {
  id: number
  requestBody: string
  startedAt: string
  /** Set when the courier booked the order but sent no tracking number. */
  courierOrderId: string | null
}

type AttemptRow = {
  id: number
  pharmacy_software: string
  order_ref: string
  customer: string
  request_body: string
  started_at: string
  courier_order_id: string | null
}

/** A board order is known by its own id. */
export const boardAttemptKey = (pharmacySoftware: string, orderId: string): AttemptKey => ({
  pharmacySoftware,
  orderRef: orderId,
  customer: '',
})

const toAttempt = (r: AttemptRow): CourierAttempt => ({
  id: r.id,
  pharmacySoftware: r.pharmacy_software,
  orderRef: r.order_ref,
  customer: r.customer,
  requestBody: r.request_body,
  startedAt: r.started_at,
  courierOrderId: r.courier_order_id,
})

const sameKey = 'pharmacy_software = ? AND order_ref = ? AND customer = ?'
const keyValues = (k: AttemptKey) => [k.pharmacySoftware, k.orderRef, k.customer]

/** Records the attempt beside any earlier one for the same order; answers its id. */
export async function recordAttempt(db: SqlDatabase, key: AttemptKey, requestBody: string): Promise<number> {
  const done = await db.execute(
    'INSERT INTO courier_attempts (pharmacy_software, order_ref, customer, request_body, started_at) VALUES (?, ?, ?, ?, ?)',
    [...keyValues(key), requestBody, new Date().toISOString()],
  )
  return done.lastInsertId
}

/** The attempt could not have reached the courier. */
export async function clearAttempt(db: SqlDatabase, id: number): Promise<void> {
  await db.execute('DELETE FROM courier_attempts WHERE id = ?', [id])
}

/**
 * The order's answer is stored: none of its attempts stands any longer. A failure
 * only leaves a question for later, so it is logged and not thrown.
 */
export async function clearAttempts(db: SqlDatabase, key: AttemptKey): Promise<void> {
  try {
    await db.execute(`DELETE FROM courier_attempts WHERE ${sameKey}`, keyValues(key))
  } catch (err) {
    console.error(`The courier attempts of ${key.orderRef} could not be cleared:`, err)
  }
}

export async function markBookedWithoutTracking(db: SqlDatabase, id: number, courierOrderId: string): Promise<void> {
  await db.execute('UPDATE courier_attempts SET courier_order_id = ? WHERE id = ?', [courierOrderId, id])
}

export async function standingAttempts(db: SqlDatabase, pharmacySoftware?: string): Promise<CourierAttempt[]> {
  const rows =
    pharmacySoftware === undefined
      ? await db.select<AttemptRow>('SELECT * FROM courier_attempts ORDER BY id')
      : await db.select<AttemptRow>('SELECT * FROM courier_attempts WHERE pharmacy_software = ? ORDER BY id', [
          pharmacySoftware,
        ])
  return rows.map(toAttempt)
}

export async function standingAttempt(db: SqlDatabase, key: AttemptKey): Promise<CourierAttempt | null> {
  const rows = await db.select<AttemptRow>(
    `SELECT * FROM courier_attempts WHERE ${sameKey} ORDER BY id DESC`,
    keyValues(key),
  )
  return rows[0] ? toAttempt(rows[0]) : null
}

/** The attempt's local time, as the pharmacy's staff read it: 14:05 today, else 2026-12-15 14:05. */
export function attemptTime(attempt: CourierAttempt, now = new Date()): string {
  const at = new Date(attempt.startedAt)
  if (Number.isNaN(at.getTime())) return attempt.startedAt
  const time = hoursAndMinutes(at)
  if (at.toDateString() === now.toDateString()) return time
  return `${at.getFullYear()}-${twoDigits(at.getMonth() + 1)}-${twoDigits(at.getDate())} ${time}`
}

/** What the user is told of a standing attempt, on the screen where the order shows. */
export function attemptNotice(attempt: CourierAttempt): string {
  if (attempt.courierOrderId !== null)
    return `was booked at the courier as order ${attempt.courierOrderId} without a tracking number`
  return `may already be booked at the courier (attempt at ${attemptTime(attempt)})`
}

/** Asks before a second courier order for one with a standing attempt; true to book. */
export function confirmBookAgain(attempt: CourierAttempt): boolean {
  return window.confirm(`The courier may already have this order from ${attemptTime(attempt)}. Book it again?`)
}
