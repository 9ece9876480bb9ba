// Label printing as the screens call it. The 4 x 6 inch layout is not part of
// this build yet: printing answers an error the screens show as they show any.
import { AppSettings } from '../settings/app-settings'

export type LabelAddress = {
  address: string
  company: string
  city: string
  state: string
  zipCode: string
  name: string
  phone: string
}

export type LabelData = {
  trackingNumber: string
  serviceType: string
  shipFrom: LabelAddress
  shipTo: LabelAddress
  description: string
  specialInstructions: string
  signatureRequired: boolean
  refrigerated: boolean
}

export type PrintOptions = { printer?: string; copies?: number; labelSize?: string }
export type PrintResponse = { status: 'success'; data?: undefined } | { status: 'error'; error: { type: string; message: string } }

export function createTestLabel(): LabelData {
  const location = AppSettings.current.location
  return {
    trackingNumber: 'A0000000000',
    serviceType: 'DO NOT SHIP',
    shipFrom: {
      address: location.address1,
      company: location.company ?? '',
      city: location.city,
      state: location.state,
      zipCode: location.zipCode,
      name: location.contact,
      phone: location.phoneNumber,
    },
    shipTo: {
      address: '1234 Test Street Apt 56 Building 7 West',
      company: 'DO NOT SHIP',
      city: 'Arlington',
      state: 'VA',
      zipCode: '90210',
      name: 'Do Not Ship',
      phone: '555-555-5555',
    },
    description: 'Test description',
    specialInstructions: 'DO NOT SHIP\nDO NOT SHIP',
    signatureRequired: true,
    refrigerated: true,
  }
}

export async function printLabel(_label: LabelData, _options: PrintOptions = {}): Promise<PrintResponse> {
  return { status: 'error', error: { type: 'printFailed', message: 'Label printing is not available in this build' } }
}
