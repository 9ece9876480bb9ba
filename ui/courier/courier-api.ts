// The page's client of the courier's web API: service levels, service areas and
// order booking. Every call answers a CourierResult; nothing throws but a
// createShipment without a found customer. A booking is recorded as an attempt
// before it is sent; see courier-attempts.ts.
import type { CustomerData } from './pharmacy-records'
import { AppSettings } from '../settings/app-settings'
import { errorMessage } from '../shell/error-message'
import { fetch, type HttpResponse } from '../shell/http'
import { isError } from '../shell/result'
import type { CourierOrder } from './courier-order'
import type { CourierResult, CreatedOrder, CustomerForm, PriceSet, ShipmentForm } from './courier-types'
import { getAppDb } from './app-db'
import type { AttemptKey } from './courier-attempts'
import { buildOrderRecord, compareServiceLevels } from './order-record'

export type RequestOptions = { method?: string; body?: string; headers?: Record<string, string>; timeoutMs?: number }

/** A booking may still have landed when its answer is late, so a retry could book twice. */
export const orderTimeoutMs = 60_000
const mayExist = 'The order may already exist at the courier: check its tracking numbers before booking it again.'
const lateAnswer = 'The courier did not answer within 60 seconds.'
export const orderTimeoutMessage = `${lateAnswer} ${mayExist}`

const zipPattern = /^\d{5}(-\d{4})?$/

/** The request went out and no complete answer came back. */
class SentFailure extends Error {}

function withTimeout<T>(work: Promise<T>, ms: number | undefined): Promise<T> {
  if (ms === undefined) return work
  let timer: ReturnType<typeof setTimeout> | undefined
  const late = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new SentFailure(lateAnswer)), ms)
  })
  return Promise.race([work, late]).finally(() => clearTimeout(timer))
}

// The native client rejects with plain texts, which say nothing a user can act on;
// a failure after the request may have arrived comes as {message, sent: true}.
function failure(err: unknown): CourierResult<never> {
  if (err instanceof SentFailure) return { status: 'error', error: { status: 0, message: err.message, sent: true } }
  if ((err as { sent?: unknown } | null)?.sent === true) {
    const message = 'The connection to the courier broke before its answer came.'
    return { status: 'error', error: { status: 0, message, sent: true } }
  }
  return { status: 'error', error: { status: 0, message: errorMessage(err, 'Network Error') } }
}

async function answerOf<T>(response: HttpResponse): Promise<T> {
  try {
    return await response.json<T>()
  } catch (err) {
    throw new SentFailure(`The courier's answer could not be read (${errorMessage(err)}).`)
  }
}

async function request<T = unknown>(path: string, options: RequestOptions = {}): Promise<CourierResult<T>> {
  const { apiUrl, apiKey } = AppSettings.current.courier
  try {
    const send = async (): Promise<CourierResult<T>> => {
      const response = await fetch(`${apiUrl}${path}`, {
        method: options.method ?? 'GET',
        body: options.body,
        headers: { 'Content-Type': 'application/json', ApiKey: apiKey, ...options.headers },
      })
      if (!response.ok) {
        const body = await response.json<{ Message?: unknown }>()
        const message = typeof body?.Message === 'string' && body.Message ? body.Message : response.statusText
        return { status: 'error', error: { status: response.status, message } }
      }
      return { status: 'success', data: await answerOf<T>(response) }
    }
    return await withTimeout(send(), options.timeoutMs)
  } catch (err) {
    return failure(err)
  }
}

async function getServiceLevels(): Promise<CourierResult<PriceSet[]>> {
  const result = await request<PriceSet[]>('/api/PriceSets')
  if (isError(result)) return result
  const levels = (Array.isArray(result.data) ? result.data : []).filter((level) => level?.Name !== 'Pickup')
  return { status: 'success', data: levels.sort(compareServiceLevels) }
}

/** Only a ZIP code of the form 12345 or 12345-6789 is asked about; any other text is not served. */
async function checkZipCode(zip: string): Promise<CourierResult<unknown>> {
  if (!zipPattern.test(zip)) return { status: 'success', data: false }
  return request(`/api/ServiceAreas/${encodeURIComponent(zip)}`)
}

const getZipCodes = () => request<string[]>('/api/ServiceAreas')

const named = (value: unknown) => (typeof value === 'string' || typeof value === 'number') && String(value) !== ''

/**
 * Records the attempt, posts the order and keeps the attempt standing wherever the
 * courier may have the order: the caller clears it once the answer is stored. An
 * answer without an ID or a tracking number is no success.
 */
async function postOrder(record: CourierOrder, key: AttemptKey): Promise<CourierResult<CreatedOrder>> {
  const body = JSON.stringify(record)
  const db = getAppDb()
  let attempt: number
  try {
    attempt = await db.recordAttempt(key, body)
  } catch (err) {
    const message = `The order was not sent: it could not be recorded first (${String((err as Error)?.message ?? err)}).`
    return { status: 'error', error: { status: 0, message } }
  }
  const result = await request<CreatedOrder>('/api/Orders', { method: 'POST', body, timeoutMs: orderTimeoutMs })
  if (isError(result)) {
    if (!result.error.sent) {
      await db.clearAttempt(attempt)
      return result
    }
    return { status: 'error', error: { ...result.error, message: `${result.error.message} ${mayExist}` } }
  }
  const order = result.data
  if (!named(order?.ID)) {
    const message = `The courier's answer named no order. ${mayExist}`
    return { status: 'error', error: { status: 200, message, sent: true } }
  }
  if (!named(order.TrackingNumber)) {
    const courierOrderId = String(order.ID)
    await db.markBookedWithoutTracking(attempt, courierOrderId)
    const message =
      `The courier booked order ${courierOrderId} but sent no tracking number, so no label was printed. ` +
      `Look the order up at the courier under ${courierOrderId} for its tracking number; do not book it again.`
    return { status: 'error', error: { status: 200, message, sent: true, courierOrderId } }
  }
  return result
}

async function createShipment(
  customerForm: CustomerForm,
  shipmentForm: ShipmentForm,
  customer: CustomerData,
  verboseLogging: boolean,
  key: AttemptKey,
): Promise<CourierResult<CreatedOrder>> {
  if (!customer) throw new Error('No customer has been found for this order')
  // The customer's name stays out of the log.
  if (verboseLogging) console.info('Creating order for the found customer')
  return postOrder(buildOrderRecord(customerForm, shipmentForm, customer), key)
}

/** The verbose flag the board adapters pass has no effect here. */
const createShipmentWithRecord = (record: CourierOrder, _verboseLogging: boolean | undefined, key: AttemptKey) =>
  postOrder(record, key)

export const CourierApi = {
  request,
  getServiceLevels,
  checkZipCode,
  getZipCodes,
  createShipment,
  createShipmentWithRecord,
}
