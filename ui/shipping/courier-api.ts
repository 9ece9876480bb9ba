// The page's client of the courier's web API: service levels, service areas and
// order booking. Every call answers a CourierResult; nothing throws but a
// createShipment without a found customer.
import type { CustomerData } from '../adapters/plugin'
import { AppSettings } from '../settings/app-settings'
import { fetch } from '../shell/http'
import type { CourierOrder, CourierResult, CreatedOrder, CustomerForm, PriceSet, ShipmentForm } from './courier-types'
import { buildOrderRecord, compareServiceLevels } from './order-record'

export type RequestOptions = { method?: string; body?: string; headers?: Record<string, string>; timeoutMs?: number }

/** A booking may still have landed when its answer is late, so a retry could book twice. */
export const orderTimeoutMs = 60_000
export const orderTimeoutMessage =
  'The courier did not answer within 60 seconds. The order may already exist at the courier: check its tracking numbers before booking it again.'

const zipPattern = /^\d{5}(-\d{4})?$/

function withTimeout<T>(work: Promise<T>, ms: number | undefined): Promise<T> {
  if (ms === undefined) return work
  let timer: ReturnType<typeof setTimeout> | undefined
  const late = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(orderTimeoutMessage)), ms)
  })
  return Promise.race([work, late]).finally(() => clearTimeout(timer))
}

// The native client rejects with plain texts, which say nothing a user can act on.
const failure = (err: unknown): CourierResult<never> => ({
  status: 'error',
  error: { status: 0, message: err instanceof Error ? err.message : 'Network Error' },
})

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
      return { status: 'success', data: await response.json<T>() }
    }
    return await withTimeout(send(), options.timeoutMs)
  } catch (err) {
    return failure(err)
  }
}

async function getServiceLevels(): Promise<CourierResult<PriceSet[]>> {
  const result = await request<PriceSet[]>('/api/PriceSets')
  if (result.status === 'error') return result
  const levels = (Array.isArray(result.data) ? result.data : []).filter((level) => level?.Name !== 'Pickup')
  return { status: 'success', data: levels.sort(compareServiceLevels) }
}

/** Only a ZIP code of the form 12345 or 12345-6789 is asked about; any other text is not served. */
async function checkZipCode(zip: string): Promise<CourierResult<unknown>> {
  if (!zipPattern.test(zip)) return { status: 'success', data: false }
  return request(`/api/ServiceAreas/${encodeURIComponent(zip)}`)
}

const getZipCodes = () => request<string[]>('/api/ServiceAreas')

const postOrder = (record: CourierOrder) =>
  request<CreatedOrder>('/api/Orders', { method: 'POST', body: JSON.stringify(record), timeoutMs: orderTimeoutMs })

async function createShipment(
  customerForm: CustomerForm,
  shipmentForm: ShipmentForm,
  customer: CustomerData,
  verboseLogging: boolean,
): Promise<CourierResult<CreatedOrder>> {
  if (!customer) throw new Error('No customer has been found for this order')
  // The customer's name stays out of the log.
  if (verboseLogging) console.info('Creating order for the found customer')
  return postOrder(buildOrderRecord(customerForm, shipmentForm, customer))
}

/** The verbose flag the board adapters pass has no effect here. */
const createShipmentWithRecord = (record: CourierOrder, _verboseLogging?: boolean) => postOrder(record)

export const CourierApi = {
  request,
  getServiceLevels,
  checkZipCode,
  getZipCodes,
  createShipment,
  createShipmentWithRecord,
}
