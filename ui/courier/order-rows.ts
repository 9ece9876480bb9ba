// Rows of the `prime` and `computer` tables as the board's records, and back: the
// column lists of the whole-row updates and the yes/no column rules of each table.
import type { PharmacyLocation, PriceSetRef } from './pharmacy-records'
import type { OrderStatus } from './order-status'

type OrderFields = {
  description: string
  rxList: string
  comments: string
  referenceNumber: string
  priceSet: PriceSetRef
  declaredValue: string
  collectionLocation: PharmacyLocation
  deliveryLocation: PharmacyLocation
  collectionSignatureRequired: boolean
  deliverySignatureRequired: boolean
  refrigerated: boolean
  suppressUserNotification: string
  trackingNumber: string
  status: OrderStatus
  createdDate: string
  deliveryDate: string
}

export type PrimeOrderRecord = { orderId: string } & OrderFields & { notes: string }
export type ComputerOrderRecord = { ticketNumber: string } & OrderFields

type Row = Record<string, unknown>

/**
 * The columns a board list reads of each order besides its key: what the tabs show,
 * search and check, the editor's fields and the label's. The rest of the row is read
 * when the order is saved or booked.
 */
export const listedColumns = [
  'description',
  'comments',
  'price_set_id',
  'price_set_text',
  'declared_value',
  'refrigerated',
  'delivery_signature_required',
  'tracking_number',
  'created_date',
  'delivery_date',
  'delivery_location_contact_name',
  'delivery_location_company_name',
  'delivery_location_address_line_1',
  'delivery_location_city',
  'delivery_location_state',
  'delivery_location_postal_code',
  'delivery_location_phone',
]

// The thirteen location fields by column suffix, in the order the updates write them.
const locationColumns: Array<[keyof PharmacyLocation, string]> = [
  ['contactName', 'contact_name'],
  ['companyName', 'company_name'],
  ['addressLine1', 'address_line_1'],
  ['addressLine2', 'address_line_2'],
  ['city', 'city'],
  ['state', 'state'],
  ['postalCode', 'postal_code'],
  ['country', 'country'],
  ['comments', 'comments'],
  ['email', 'email'],
  ['phone', 'phone'],
  ['category', 'category'],
  ['latitudeLongitude', 'latitude_longitude'],
]

const locationValues = (location: PharmacyLocation) => locationColumns.map(([field]) => location[field])
const locationAssignments = (prefix: string) => locationColumns.map(([, column]) => `${prefix}${column}`)

// Each location's field and whole column name, joined once rather than for every row read.
const locationFieldsOf = (prefix: string) =>
  locationColumns.map(([field, column]): [keyof PharmacyLocation, string] => [field, `${prefix}${column}`])
const collectionFields = locationFieldsOf('collection_location_')
const deliveryFields = locationFieldsOf('delivery_location_')

// A column the row does not carry (a listed row's) is left out of the location.
function readLocation(row: Row, fields: Array<[keyof PharmacyLocation, string]>): PharmacyLocation {
  const location: Row = {}
  for (const [field, column] of fields) if (column in row) location[field] = row[column]
  return location as PharmacyLocation
}

// The backend's import writes 0/1 and older page versions wrote "true"/"false"; all mean the same.
const readPrimeFlag = (value: unknown): boolean => value === true || value === 1 || value === '1' || value === 'true'

export function readComputerFlag(column: string, value: unknown): boolean {
  if (value === true || value === 1) return true
  if (value === false || value === 0) return false
  throw new Error(`Invalid SQLite boolean value for computer.${column}: ${String(value)}`)
}

// Both tables store yes/no as INTEGER 0/1, which every reader of the backend decodes.
const flagValue = (flag: boolean) => (flag ? 1 : 0)

// A column the row does not carry reads as absent, not as "no".
function readShared(row: Row, readFlag: (column: string) => boolean): OrderFields {
  const flag = (column: string) => (column in row ? readFlag(column) : undefined) as boolean
  return {
    description: row.description as string,
    rxList: row.rx_list as string,
    comments: row.comments as string,
    referenceNumber: row.reference_number as string,
    priceSet: { text: row.price_set_text as string, id: row.price_set_id as string },
    declaredValue: row.declared_value as string,
    collectionLocation: readLocation(row, collectionFields),
    deliveryLocation: readLocation(row, deliveryFields),
    collectionSignatureRequired: flag('collection_signature_required'),
    deliverySignatureRequired: flag('delivery_signature_required'),
    refrigerated: flag('refrigerated'),
    suppressUserNotification: row.suppress_user_notification as string,
    trackingNumber: row.tracking_number as string,
    status: row.status as OrderStatus,
    createdDate: row.created_date as string,
    deliveryDate: row.delivery_date as string,
  }
}

export const mapPrimeRow = (row: Row): PrimeOrderRecord => ({
  orderId: row.order_id as string,
  ...readShared(row, (column) => readPrimeFlag(row[column])),
  notes: row.notes as string,
})

export const mapComputerRow = (row: Row): ComputerOrderRecord => ({
  ticketNumber: row.ticket_number as string,
  ...readShared(row, (column) => readComputerFlag(column, row[column])),
})

// Columns and values from `description` to `delivery_signature_required`, shared by both updates.
const sharedColumns = [
  'description',
  'rx_list',
  'comments',
  'reference_number',
  'price_set_text',
  'price_set_id',
  'refrigerated',
  'declared_value',
  ...locationAssignments('collection_location_'),
  ...locationAssignments('delivery_location_'),
  'collection_signature_required',
  'delivery_signature_required',
  'suppress_user_notification',
  'tracking_number',
  'status',
]

const sharedValues = (record: OrderFields): unknown[] => [
  record.description,
  record.rxList,
  record.comments,
  record.referenceNumber,
  record.priceSet.text,
  record.priceSet.id,
  flagValue(record.refrigerated),
  record.declaredValue,
  ...locationValues(record.collectionLocation),
  ...locationValues(record.deliveryLocation),
  flagValue(record.collectionSignatureRequired),
  flagValue(record.deliverySignatureRequired),
  record.suppressUserNotification,
  record.trackingNumber,
  record.status,
]

type Update = { statement: string; values: unknown[] }
const updateOf = (table: string, columns: string[], key: string): string =>
  `UPDATE ${table} SET ${columns.map((c) => `${c} = ?`).join(', ')} WHERE ${key} = ?`

/** Every column but the key and the creation date. */
export const primeRowUpdate = (record: PrimeOrderRecord): Update => ({
  statement: updateOf('prime', [...sharedColumns, 'delivery_date', 'notes'], 'order_id'),
  values: [...sharedValues(record), record.deliveryDate, record.notes, record.orderId],
})

/** Every column, the key included. */
export const computerRowUpdate = (record: ComputerOrderRecord): Update => ({
  statement: updateOf(
    'computer',
    ['ticket_number', ...sharedColumns, 'created_date', 'delivery_date'],
    'ticket_number',
  ),
  values: [record.ticketNumber, ...sharedValues(record), record.createdDate, record.deliveryDate, record.ticketNumber],
})
