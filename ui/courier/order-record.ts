// The courier order of the search-and-ship screen, built from its forms and the
// pharmacy's location; and the order in which service levels are offered.
import type { CustomerData } from './pharmacy-records'
import { AppSettings } from '../settings/app-settings'
import type { CourierOrder } from './courier-order'
import type { CustomerForm, PriceSet, ShipmentForm } from './courier-types'

const isNextDay = (level: PriceSet) =>
  String(level.ServiceLevel ?? '')
    .toLowerCase()
    .includes('next day')

/** Next-day levels first; otherwise equal, so a stable sort keeps the courier's order. */
export const compareServiceLevels = (a: PriceSet, b: PriceSet): number => Number(isNextDay(b)) - Number(isNextDay(a))

export const buildOrderDescription = (searchedValue: string, extraPrescriptions: string[]): string =>
  `This order contains: ${searchedValue} ${extraPrescriptions.map((rx) => `${rx} `).join('')}`

// The courier takes two address lines of 49 and 50 characters; the rest is not sent.
const firstLine = (address: string) => [...address].slice(0, 49).join('')
const secondLine = (address: string) => [...address].slice(49, 99).join('')

export function buildOrderRecord(
  customerForm: CustomerForm,
  shipmentForm: ShipmentForm,
  customer: CustomerData,
): CourierOrder {
  const location = AppSettings.current.location
  const suite = location.suite ? `Suite ${location.suite}` : ''
  return {
    RequestedBy: location.company ?? '',
    Description: `${buildOrderDescription(customer.searchedValue, shipmentForm.extraPrescriptions)} / ${shipmentForm.description}`,
    Comments: `Contains ${shipmentForm.numberOfPackages} packages. ${shipmentForm.specialInstructions}`,
    ReferenceNumber: '',
    PriceSet: shipmentForm.serviceType,
    Refrigerated: shipmentForm.needsRefrigeration,
    DeclaredValue: shipmentForm.declaredValue || 0,
    CollectionLocation: {
      ContactName: location.contact,
      CompanyName: location.company ?? '',
      AddressLine1: firstLine(location.address1),
      AddressLine2: `${secondLine(location.address1)} ${suite}`,
      City: location.city,
      State: location.state,
      PostalCode: location.zipCode,
      Country: 'United States',
      Comments: '',
      Email: '',
      Phone: location.phoneNumber,
      Category: '',
      LatitudeLongitude: '',
    },
    DeliveryLocation: {
      ContactName: `${customerForm.firstName} ${customerForm.lastName}`,
      CompanyName: customerForm.company,
      AddressLine1: firstLine(customerForm.address),
      AddressLine2: secondLine(customerForm.address),
      City: customerForm.city,
      State: customerForm.state,
      PostalCode: customerForm.zipCode,
      Country: 'United States',
      Comments: '',
      Email: customerForm.email,
      Phone: customerForm.phone,
      Category: '',
      LatitudeLongitude: '',
    },
    CollectionSignatureRequired: false,
    DeliverySignatureRequired: shipmentForm.signatureRequired,
    SuppressUserNotification: false,
  }
}
