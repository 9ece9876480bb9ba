// A customer as a pharmacy system's search finds one.
import type { CustomerData } from '../../courier/pharmacy-records'

export const ann: CustomerData = {
  firstName: 'Ann',
  lastName: 'Lee',
  address: '1 Elm St',
  city: 'Austin',
  state: 'TX',
  zipCode: '73301',
  phone: '512-555-0101',
  email: 'ann@example.com',
  company: 'Lee & Co',
  pharmacyReferenceId: 'RX42',
  searchedValue: 'RX42',
}
