// Every label's ship-from block: the pharmacy's location as the settings hold it now.
import { AppSettings } from '../settings/app-settings'
import type { LabelAddress } from './label-data'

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
