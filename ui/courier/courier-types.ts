// The courier's records as the page sends and reads them (PascalCase, the courier's own names).
import type { CustomerData } from './pharmacy-records'

export type CourierError = {
  status: number
  message: string
  /** The request may have reached the courier and no complete answer came: the order may exist. */
  sent?: true
  /** The courier booked the order under this ID but sent no tracking number. */
  courierOrderId?: string
}
export type CourierResult<T = unknown> = { status: 'success'; data: T } | { status: 'error'; error: CourierError }

/** One service level; `ID` goes back unchanged as an order's `PriceSet`. */
export type PriceSet = { ID: unknown; Name: string; ServiceLevel: string } & Record<string, unknown>

/** The created order; the page reads these and passes the rest on untouched. */
export type CreatedOrder = {
  ID?: unknown
  TrackingNumber?: string
  TotalCost?: unknown
  CollectionArrivalWindow?: { EarliestTime?: string }
} & Record<string, unknown>

/** The Ship To form of the search-and-ship screen: the found customer's address fields, as edited. */
export type CustomerForm = Pick<
  CustomerData,
  'firstName' | 'lastName' | 'address' | 'city' | 'state' | 'zipCode' | 'phone' | 'email' | 'company'
>

/** The shipment options of the search-and-ship screen. */
export type ShipmentForm = {
  serviceType: unknown
  timeAvailable?: string
  numberOfPackages: string
  declaredValue?: number | string
  extraPrescriptions: string[]
  specialInstructions: string
  description: string
  signatureRequired: boolean
  needsRefrigeration: boolean
}
