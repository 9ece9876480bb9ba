// The pharmacy location label tests send from, and its ship-from block.
import type { StoredLocation } from '../../settings/model'

export const mainStreet: StoredLocation = {
  address1: '100 Main St',
  company: 'Main Street Pharmacy',
  suite: 'Suite 4',
  city: 'Arlington',
  state: 'VA',
  zipCode: '22201',
  contact: 'Ann Lee',
  phoneNumber: '703-555-0100',
}

export const fromMainStreet = {
  name: 'Ann Lee',
  company: 'Main Street Pharmacy',
  address: '100 Main St',
  city: 'Arlington',
  state: 'VA',
  zipCode: '22201',
  phone: '703-555-0100',
}
