// The backend's events, each with its payload, in the order of the backend's
// list (src/commands/page_events.hpp); the only place the page writes an event name.
// Screens subscribe through listenTo, so a name or payload it does not know is a
// type error.
import { listen } from './bridge'

/** A backend record as sent, its columns in camelCase. */
export type FlatRecord = Record<string, unknown>
export type DeliveredOrdersPayload = { orders: FlatRecord[] }
/** Order ids of PrimeRx orders, ticket numbers of ComputerRx ones. */
export type OrderIdsPayload = { orderIds: string[] }
export type ExportRefusedPayload = { orders: Array<{ orderId: string; reason: string }> }
/** An import run's end: how many orders came in, and its local time. */
export type OrdersArrivedPayload = { newOrderCount: number; timestamp: string }
/** Why the import file stands refused, or null once a run takes it in again. */
export type ImportRefusalPayload = { reason: string | null }

export type PageEvents = {
  'prime-orders-delivered': DeliveredOrdersPayload
  'prime-orders-canceled': OrderIdsPayload
  'prime-orders-export-refused': ExportRefusedPayload
  'delivered-orders-deleted-prime': OrderIdsPayload
  'prime-csv-processed': OrdersArrivedPayload
  'prime-import-refusal': ImportRefusalPayload
  'computer-orders-delivered': DeliveredOrdersPayload
  'computer-orders-canceled': OrderIdsPayload
  'delivered-orders-deleted-computer': OrderIdsPayload
  'computer-tab-processed': OrdersArrivedPayload
}

export type PageEvent = keyof PageEvents

/** The events whose payload is exactly P. */
export type EventCarrying<P> = {
  [E in PageEvent]: [PageEvents[E]] extends [P] ? ([P] extends [PageEvents[E]] ? E : never) : never
}[PageEvent]

/** Resolves with the function that ends the subscription. */
export const listenTo = <E extends PageEvent>(event: E, handler: (payload: PageEvents[E]) => void) =>
  listen<PageEvents[E]>(event, handler)
