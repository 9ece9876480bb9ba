// The sample label of the test print, sent from the pharmacy in the settings.
import { AppSettings } from '../settings/app-settings'
import type { LabelAddress, LabelData } from './label-data'
import { sampleLabel } from './sample-label'

/** The pharmacy's location from the settings, as every label's ship-from block. */
export function shipFromLocation(): LabelAddress {
  const location = AppSettings.current.location
  return {
    name: location.contact,
    company: location.company ?? '',
    address: location.address1,
    city: location.city,
    state: location.state,
    zipCode: location.zipCode,
    phone: location.phoneNumber,
  }
}

export function createTestLabel(): LabelData {
  return sampleLabel(shipFromLocation())
}
