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

// Between two fields, a character that a search text typed into the field does not hold.
const fieldBreak = '\0'

export type OrderSearch = {
  /** Orders with the text in one of the fields, ignoring case; a blank text keeps all. */
  (orders: readonly PharmacyOrder[], query: string): PharmacyOrder[]
  /** Lower-cases the list's texts now rather than at its first search. */
  prepare(orders: readonly PharmacyOrder[]): void
  /** An order the page changes in place (the editor's): searched with its fields as they are then. */
  follow(orderId: string): void
}

/**
 * The filter of one tab. Each list it is given is lower-cased once into a plain array
 * of texts, one per order, so that a keystroke is one pass over strings; only the
 * orders it follows are read again, as the editor may have changed them.
 */
export function orderSearch(fields: SearchField[]): OrderSearch {
  const followed = new Set<string>()
  let prepared: { orders: readonly PharmacyOrder[]; texts: string[]; at: Map<string, number> } | undefined

  const textOf = (order: PharmacyOrder) =>
    fields
      .map((field) => field(order) ?? '')
      .join(fieldBreak)
      .toLowerCase()

  const indexOf = (orders: readonly PharmacyOrder[], id: string) => orders.findIndex((o) => o.orderId === id)

  function textsOf(orders: readonly PharmacyOrder[]): string[] {
    if (prepared?.orders !== orders) prepared = { orders, texts: orders.map(textOf), at: new Map() }
    const { texts, at } = prepared
    for (const id of followed) {
      if (!at.has(id)) at.set(id, indexOf(orders, id))
      const index = at.get(id)!
      if (index >= 0) texts[index] = textOf(orders[index])
    }
    return texts
  }

  function search(orders: readonly PharmacyOrder[], query: string): PharmacyOrder[] {
    if (query.trim() === '') return orders as PharmacyOrder[]
    const wanted = query.toLowerCase()
    if (wanted.includes(fieldBreak))
      return orders.filter((order) => fields.some((field) => (field(order) ?? '').toLowerCase().includes(wanted)))
    const texts = textsOf(orders)
    const found: PharmacyOrder[] = []
    for (let i = 0; i < texts.length; i++) if (texts[i].includes(wanted)) found.push(orders[i])
    return found
  }

  return Object.assign(search, {
    prepare: (orders: readonly PharmacyOrder[]) => void textsOf(orders),
    follow: (orderId: string) => void followed.add(orderId),
  })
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
