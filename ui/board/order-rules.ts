// The New tab's checks of an order: service area, phone, the editor's field rules,
// and the search filter that every tab applies.
import type { PharmacyOrder } from '../adapters/plugin'

const phonePattern = /^\s*(?:\+?(\d{1,3}))?[-. (]*(\d{3})[-. )]*(\d{3})[-. ]*(\d{4})(?: *x(\d+))?\s*$/

export const isValidPhone = (phone: string | undefined): boolean =>
  typeof phone === 'string' && phonePattern.test(phone)

export const hasValidPhone = (order: PharmacyOrder): boolean => {
  const phone = order.deliveryLocation.phone?.trim() ?? ''
  return phone !== '' && isValidPhone(phone)
}

/** Exact text: no trimming, no ZIP+4 reduction. */
export const isInServiceArea = (order: PharmacyOrder, zipCodes: readonly string[]): boolean =>
  zipCodes.includes(order.deliveryLocation.postalCode)

export const isFiveDigitZip = (zip: string | undefined) => /^[0-9]{5}$/.test(zip ?? '')

export type FieldErrors = Partial<Record<'addressLine1' | 'city' | 'state' | 'postalCode' | 'phone', string>>

const filled = (text: string | undefined) => (text ?? '').trim() !== ''

export function validateOrder(order: PharmacyOrder): FieldErrors {
  const to = order.deliveryLocation
  const errors: FieldErrors = {}
  if (!filled(to.addressLine1)) errors.addressLine1 = 'Address is required'
  if (!filled(to.city)) errors.city = 'City is required'
  if (!filled(to.state)) errors.state = 'State is required'
  if (!isFiveDigitZip(to.postalCode)) errors.postalCode = 'Valid 5-digit zip required'
  if (!hasValidPhone(order)) errors.phone = 'Valid phone required'
  return errors
}

export type SearchField = (order: PharmacyOrder) => string | undefined

type Prepared = { values: Array<string | undefined>; text: string }

// Between two fields, a character that a search text typed into the field does not hold.
const fieldBreak = '\0'

/**
 * The filter of one tab: orders with the text in one of the fields, ignoring case; a
 * blank text keeps all. Each order's fields are lower-cased once into one text, made
 * again only when one of them changed (the editor changes orders in place).
 */
export function orderSearch(fields: SearchField[]) {
  const prepared = new WeakMap<PharmacyOrder, Prepared>()
  function textOf(order: PharmacyOrder): string {
    const known = prepared.get(order)
    if (known && fields.every((field, at) => field(order) === known.values[at])) return known.text
    const values = fields.map((field) => field(order))
    const text = values
      .map((value) => value ?? '')
      .join(fieldBreak)
      .toLowerCase()
    prepared.set(order, { values, text })
    return text
  }
  return (orders: PharmacyOrder[], query: string): PharmacyOrder[] => {
    if (query.trim() === '') return orders
    const wanted = query.toLowerCase()
    if (wanted.includes(fieldBreak))
      return orders.filter((order) => fields.some((field) => (field(order) ?? '').toLowerCase().includes(wanted)))
    return orders.filter((order) => textOf(order).includes(wanted))
  }
}

export const searchFields = {
  orderId: (o: PharmacyOrder) => o.orderId,
  company: (o: PharmacyOrder) => o.deliveryLocation?.companyName,
  contact: (o: PharmacyOrder) => o.deliveryLocation?.contactName,
  tracking: (o: PharmacyOrder) => o.trackingNumber,
  priceSet: (o: PharmacyOrder) => o.priceSet?.text,
  createdDate: (o: PharmacyOrder) => o.createdDate,
  deliveryDate: (o: PharmacyOrder) => o.deliveryDate,
  description: (o: PharmacyOrder) => o.description,
  comments: (o: PharmacyOrder) => o.comments,
} satisfies Record<string, SearchField>

/** The company, or the contact when the company is empty. */
export const patientOrFacility = (order: PharmacyOrder) =>
  order.deliveryLocation.companyName || order.deliveryLocation.contactName

const stateNames: Array<[string, string]> = [
  ['AL', 'Alabama'],
  ['AK', 'Alaska'],
  ['AZ', 'Arizona'],
  ['AR', 'Arkansas'],
  ['CA', 'California'],
  ['CO', 'Colorado'],
  ['CT', 'Connecticut'],
  ['DE', 'Delaware'],
  ['DC', 'District Of Columbia'],
  ['FL', 'Florida'],
  ['GA', 'Georgia'],
  ['HI', 'Hawaii'],
  ['ID', 'Idaho'],
  ['IL', 'Illinois'],
  ['IN', 'Indiana'],
  ['IA', 'Iowa'],
  ['KS', 'Kansas'],
  ['KY', 'Kentucky'],
  ['LA', 'Louisiana'],
  ['ME', 'Maine'],
  ['MD', 'Maryland'],
  ['MA', 'Massachusetts'],
  ['MI', 'Michigan'],
  ['MN', 'Minnesota'],
  ['MS', 'Mississippi'],
  ['MO', 'Missouri'],
  ['MT', 'Montana'],
  ['NE', 'Nebraska'],
  ['NV', 'Nevada'],
  ['NH', 'New Hampshire'],
  ['NJ', 'New Jersey'],
  ['NM', 'New Mexico'],
  ['NY', 'New York'],
  ['NC', 'North Carolina'],
  ['ND', 'North Dakota'],
  ['OH', 'Ohio'],
  ['OK', 'Oklahoma'],
  ['OR', 'Oregon'],
  ['PA', 'Pennsylvania'],
  ['RI', 'Rhode Island'],
  ['SC', 'South Carolina'],
  ['SD', 'South Dakota'],
  ['TN', 'Tennessee'],
  ['TX', 'Texas'],
  ['UT', 'Utah'],
  ['VT', 'Vermont'],
  ['VA', 'Virginia'],
  ['WA', 'Washington'],
  ['WV', 'West Virginia'],
  ['WI', 'Wisconsin'],
  ['WY', 'Wyoming'],
]

/** The 50 states and the District, by name. */
export const stateOptions = stateNames.map(([value, label]) => ({ value, label }))
