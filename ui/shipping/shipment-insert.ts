// The local record of a booked direct-ship order in `shipments`, which the
// backend's poller closes once the courier reports the delivery.
import type { CustomerData, PluginResult } from '../adapters/plugin'
import type { PharmacySelection } from '../settings/model'
import type { SqlDatabase } from '../shell/sql'
import type { AttemptKey } from './courier-attempts'
import { addPioneerShipment, type PioneerRequests } from './pioneer-shipment-add'

export type CourierOrderAnswer = { ID?: unknown; TrackingNumber?: unknown } & Record<string, unknown>

export type ShipmentInsert = {
  orderId: unknown
  pharmacySoftware: string
  trackingNumber: string
  pharmacyReference: string
  sales_receipt?: string
}

const pharmacyReferenceOf = (software: string, customer: CustomerData) =>
  software === 'CustomQR' ? customer.pharmacyReferenceId || customer.searchedValue : customer.searchedValue

/** A search-and-ship order is known by its customer and prescription, as its shipment row names them. */
export function directShipAttemptKey(customer: CustomerData, software: string): AttemptKey {
  return {
    pharmacySoftware: software,
    orderRef: pharmacyReferenceOf(software, customer),
    customer: `${customer.firstName} ${customer.lastName}`,
  }
}

export function toShipmentInsert(order: CourierOrderAnswer, customer: CustomerData, software: string): ShipmentInsert {
  const insert: ShipmentInsert = {
    orderId: order.ID,
    pharmacySoftware: software,
    trackingNumber: order.TrackingNumber as string,
    pharmacyReference: pharmacyReferenceOf(software, customer),
  }
  if (software === 'Pioneer') {
    const sale = customer.metadata?.saleTransactionId
    // Named after the receipt, but it has always held the sale transaction ID.
    insert.sales_receipt = typeof sale === 'string' ? sale : ''
  }
  return insert
}

const baseColumns = 'order_id, pharmacy_software, tracking_number, pharmacy_reference'
const baseValues = (s: ShipmentInsert) => [s.orderId, s.pharmacySoftware, s.trackingNumber, s.pharmacyReference]

/**
 * Records the order. For PioneerRx API the order is added to its sale first; when that fails the
 * row is still written (without a shipment ID) so the order is not lost, and the failure returned.
 */
export async function insertShipment(
  db: SqlDatabase,
  pioneer: PioneerRequests | undefined,
  order: CourierOrderAnswer,
  customer: CustomerData,
  pharmacy: PharmacySelection,
  software: string,
): Promise<PluginResult | undefined> {
  const shipment = toShipmentInsert(order, customer, software)
  const verbose = Boolean((pharmacy.settings as { verboseLogging?: boolean }).verboseLogging)
  switch (shipment.pharmacySoftware) {
    case 'Liberty':
    case 'CustomQR':
      if (verbose)
        console.info(`Attempting to save the following order into local database: ${JSON.stringify(shipment)}`)
      await db.execute(`insert into shipments (${baseColumns}) values ($1, $2, $3, $4)`, baseValues(shipment))
      return undefined
    case 'Pioneer':
      await db.execute(`insert into shipments (${baseColumns}, sales_receipt) values ($1, $2, $3, $4, $5)`, [
        ...baseValues(shipment),
        shipment.sales_receipt,
      ])
      return undefined
    case 'PioneerApi':
      if (pharmacy.currentSelection !== 'PioneerApi') return undefined
      return recordPioneerApiShipment(db, pioneer, shipment, customer, pharmacy.settings)
    default:
      return undefined
  }
}

async function recordPioneerApiShipment(
  db: SqlDatabase,
  pioneer: PioneerRequests | undefined,
  shipment: ShipmentInsert,
  customer: CustomerData,
  settings: Extract<PharmacySelection, { currentSelection: 'PioneerApi' }>['settings'],
): Promise<PluginResult | undefined> {
  const added = pioneer
    ? await addPioneerShipment(pioneer, settings, customer, shipment.trackingNumber)
    : { failure: 'PioneerRx requests are not available' }
  const shipmentId = 'shipmentId' in added ? added.shipmentId : null
  const saleTransactionId = customer.metadata?.saleTransactionId ?? null
  if (settings.verboseLogging)
    console.info(
      `Inserting following order data into local database: ${JSON.stringify({
        trackingNumber: shipment.trackingNumber,
        salesTransactionId: saleTransactionId,
        salesReceipt: customer.metadata?.saleReceiptNumber,
        shipmentId,
      })}`,
    )
  await db.execute(
    `insert into shipments (${baseColumns}, sale_transaction_id, shipment_id) values ($1, $2, $3, $4, $5, $6)`,
    [...baseValues(shipment), saleTransactionId, shipmentId],
  )
  if ('failure' in added) {
    console.error(`PioneerRx ShipmentAdd failed for tracking number ${shipment.trackingNumber}: ${added.failure}`)
    return { status: 'error', error: { type: 'unknown', message: added.failure } }
  }
  if (settings.verboseLogging) console.info('Successfully inserted order data into local database')
  return undefined
}
