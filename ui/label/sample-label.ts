// The fixed sample label of the test print: every part of the layout at once.
import type { LabelAddress, LabelData } from './label-data'

// 40 characters: wraps to two lines in the ship-to block.
const testStreet = '12345 Test Boulevard Apartment 6 Bldg 78'

export function sampleLabel(shipFrom: LabelAddress): LabelData {
  return {
    trackingNumber: 'A0000000000',
    serviceType: 'DO NOT SHIP',
    shipFrom,
    shipTo: {
      name: 'Do Not Ship',
      company: 'DO NOT SHIP',
      address: testStreet,
      city: 'Arlington',
      state: 'VA',
      zipCode: '90210',
      phone: '555-555-5555',
    },
    description: 'Test description',
    specialInstructions: 'DO NOT SHIP\nDO NOT SHIP',
    signatureRequired: true,
    refrigerated: true,
  }
}
