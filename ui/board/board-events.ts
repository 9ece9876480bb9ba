// The backend's four events of each file-based system (PrimeRx also names the
// delivered orders export.csv cannot take), and the delivered orders they carry
// as flat records.
import type { PharmacyOrder } from '../adapters/plugin'
import type { PharmacyLocation } from '../courier/pharmacy-records'
import type {
  DeliveredOrdersPayload,
  EventCarrying,
  ExportRefusedPayload,
  FlatRecord,
  OrderIdsPayload,
  OrdersArrivedPayload,
} from '../shell/events'

export type BoardEvents = {
  delivered: EventCarrying<DeliveredOrdersPayload>
  deliveredDeleted: EventCarrying<OrderIdsPayload>
  canceled: EventCarrying<OrderIdsPayload>
  processed: EventCarrying<OrdersArrivedPayload>
  exportRefused?: EventCarrying<ExportRefusedPayload>
}

const eventsOf: Record<string, BoardEvents> = {
  PrimeRX: {
    delivered: 'prime-orders-delivered',
    deliveredDeleted: 'delivered-orders-deleted-prime',
    canceled: 'prime-orders-canceled',
    processed: 'prime-csv-processed',
    exportRefused: 'prime-orders-export-refused',
  },
  ComputerRX: {
    delivered: 'computer-orders-delivered',
    deliveredDeleted: 'delivered-orders-deleted-computer',
    canceled: 'computer-orders-canceled',
    processed: 'computer-tab-processed',
  },
}

export const boardEventsFor = (system: string): BoardEvents | undefined => eventsOf[system]

const locationKeys: Array<keyof PharmacyLocation> = [
  'contactName',
  'companyName',
  'addressLine1',
  'addressLine2',
  'city',
  'state',
  'postalCode',
  'country',
  'comments',
  'email',
  'phone',
  'category',
  'latitudeLongitude',
]

const flatLocation = (record: FlatRecord, prefix: string) =>
  Object.fromEntries(
    locationKeys.map((key) => [key, record[`${prefix}${key.charAt(0).toUpperCase()}${key.slice(1)}`]]),
  ) as PharmacyLocation

/** The order id of a delivered record: its order id, or a ComputerRx ticket number. */
export const deliveredKey = (record: FlatRecord): string => (record.orderId ?? record.ticketNumber) as string

/** Values as sent, with no defaults; a ComputerRx record's comments are also its notes. */
export function deliveredOrder(record: FlatRecord): PharmacyOrder {
  const field = <T = string>(key: string) => record[key] as T
  return {
    orderId: deliveredKey(record),
    trackingNumber: field('trackingNumber'),
    deliveryDate: field('deliveryDate'),
    createdDate: field('createdDate'),
    description: field('description'),
    rxList: field('rxList'),
    comments: field('comments'),
    referenceNumber: field('referenceNumber'),
    declaredValue: field('declaredValue'),
    refrigerated: field<boolean>('refrigerated'),
    deliverySignatureRequired: field<boolean>('deliverySignatureRequired'),
    collectionSignatureRequired: field<boolean>('collectionSignatureRequired'),
    notes: 'ticketNumber' in record ? field('comments') : field('notes'),
    priceSet: { id: field('priceSetId'), text: field('priceSetText') },
    collectionLocation: flatLocation(record, 'collectionLocation'),
    deliveryLocation: flatLocation(record, 'deliveryLocation'),
  }
}
