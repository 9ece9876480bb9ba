// The label of a board order: ship-from from the location settings as they are now.
import type { PharmacyOrder } from '../adapters/plugin'
import { shipFromLocation, type LabelData } from '../label'

export function toLabelData(order: PharmacyOrder): LabelData {
  const to = order.deliveryLocation
  return {
    trackingNumber: order.trackingNumber,
    serviceType: order.priceSet.text,
    shipFrom: shipFromLocation(),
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
