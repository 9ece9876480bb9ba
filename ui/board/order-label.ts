// The label of a board order: ship-from from the location settings as they are now.
import type { PharmacyOrder } from '../adapters/plugin'
import type { LabelData } from '../label'
import { AppSettings } from '../settings/app-settings'

export function toLabelData(order: PharmacyOrder): LabelData {
  const from = AppSettings.current.location
  const to = order.deliveryLocation
  return {
    trackingNumber: order.trackingNumber,
    serviceType: order.priceSet.text,
    shipFrom: {
      address: from.address1,
      company: from.company ?? '',
      city: from.city,
      state: from.state,
      zipCode: from.zipCode,
      name: from.contact,
      phone: from.phoneNumber,
    },
    shipTo: {
      address: to.addressLine1,
      company: to.companyName,
      city: to.city,
      state: to.state,
      zipCode: to.postalCode,
      name: to.contactName,
      phone: to.phone,
    },
    description: order.description || '',
    specialInstructions: order.comments || '',
    signatureRequired: order.deliverySignatureRequired,
    refrigerated: order.refrigerated,
  }
}
