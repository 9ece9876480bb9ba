// The local record of a booked direct-ship order in `shipments`, which the
// backend's poller closes once the courier reports the delivery.
import type { CustomerData, PluginResult } from './pharmacy-records'
import { settingsWhenSelected, type PharmacySelection, type PioneerApiPharmacySettings } from '../settings/model'
import type { SqlDatabase } from '../shell/sql'
import type { AttemptKey } from './courier-attempts'
import { directShipRulesOf, type ShipmentRecordForm } from './direct-ship-systems'
import { addPioneerShipment, type PioneerRequests } from './pioneer-shipment-add'

export type CourierOrderAnswer = { ID?: unknown; TrackingNumber?: unknown } & Record<string, unknown>

export type ShipmentInsert = {
  orderId: unknown
  pharmacySoftware: string
  trackingNumber: string
  pharmacyReference: string
}

const pharmacyReferenceOf = (software: string, customer: CustomerData) =>
  directShipRulesOf(software).reference(customer)

/** A search-and-ship order is known by its customer and prescription, as its shipment row names them. */
export function directShipAttemptKey(customer: CustomerData, software: string): AttemptKey {
  return {
    pharmacySoftware: software,
    orderRef: pharmacyReferenceOf(software, customer),
    customer: `${customer.firstName} ${customer.lastName}`,
  }
}

export function toShipmentInsert(order: CourierOrderAnswer, customer: CustomerData, software: string): ShipmentInsert {
  return {
    orderId: order.ID,
    pharmacySoftware: software,
    trackingNumber: order.TrackingNumber as string,
    pharmacyReference: pharmacyReferenceOf(software, customer),
  }
}

const baseColumns = 'order_id, pharmacy_software, tracking_number, pharmacy_reference'
const baseValues = (s: ShipmentInsert) => [s.orderId, s.pharmacySoftware, s.trackingNumber, s.pharmacyReference]

type RecordStep = {
  db: SqlDatabase
  pioneer: PioneerRequests | undefined
  shipment: ShipmentInsert
  customer: CustomerData
  pharmacy: PharmacySelection
}

const recorders: Record<ShipmentRecordForm, (step: RecordStep) => Promise<PluginResult | undefined>> = {
  plain: async ({ db, shipment, pharmacy }) => {
    if ((pharmacy.settings as { verboseLogging?: boolean }).verboseLogging)
      console.info(`Attempting to save the following order into local database: ${JSON.stringify(shipment)}`)
    await db.execute(`insert into shipments (${baseColumns}) values ($1, $2, $3, $4)`, baseValues(shipment))
    return undefined
  },
  withSalesReceipt: async ({ db, shipment, customer }) => {
    const sale = customer.metadata?.saleTransactionId
    // Named after the receipt, but it has always held the sale transaction ID.
    const salesReceipt = typeof sale === 'string' ? sale : ''
    await db.execute(`insert into shipments (${baseColumns}, sales_receipt) values ($1, $2, $3, $4, $5)`, [
      ...baseValues(shipment),
      salesReceipt,
    ])
    return undefined
  },
  withPioneerShipment: async ({ db, pioneer, shipment, customer, pharmacy }) => {
    const settings = settingsWhenSelected(pharmacy, 'PioneerApi')
    return settings ? recordPioneerApiShipment(db, pioneer, shipment, customer, settings) : undefined
  },
  none: async () => undefined,
}

/**
 * Records the order in the form its system's row takes. For PioneerRx API the order is added
 * to its sale first; when that fails the row is still written (without a shipment ID) so the
 * order is not lost, and the failure returned.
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
  return recorders[directShipRulesOf(software).record]({ db, pioneer, shipment, customer, pharmacy })
}

async function recordPioneerApiShipment(
  db: SqlDatabase,
  pioneer: PioneerRequests | undefined,
  shipment: ShipmentInsert,
  customer: CustomerData,
  settings: PioneerApiPharmacySettings,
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
