// Custom QR: the customer is read out of the scanned text itself, by the
// delimiter and 1-based field positions the pharmacy configured. Nothing is
// looked up and nothing is written back.
import type { CustomQRPharmacySettings } from '../settings/model'
import type { PharmacyPlugin } from './plugin'
import type { CustomerData, PluginResult } from '../courier/pharmacy-records'
import { logIfVerbose } from './verbose-log'

const notInitialized: PluginResult<never> = {
  status: 'error',
  error: { type: 'connection', message: 'Plugin not initialized' },
}

/** The delimiter of a setting: the setup page's codes, and the literal forms of imported settings. */
export function qrDelimiter(code: unknown): string {
  switch (code) {
    case '1':
    case '\t':
    case '\\t':
      return '\t'
    case '2':
    case ',':
      return ','
    default:
      return '|'
  }
}

const used = (position: number | undefined): position is number => typeof position === 'number' && position >= 1

export function readQrCustomer(text: string, settings: CustomQRPharmacySettings): CustomerData {
  const fields = text.split(qrDelimiter(settings.delimiterSelect))
  const field = (position: number | undefined) => (used(position) ? (fields[position - 1] ?? '') : '')
  let firstName = field(settings.firstNamePosition)
  let lastName = field(settings.lastNamePosition)
  if (settings.fullNamePosition) {
    const pieces = field(settings.fullNamePosition).split(' ')
    firstName = pieces[0] ?? ''
    lastName = pieces[1] ?? ''
  }
  const lineOne = field(settings.addressOnePosition)
  const address = settings.addressTwoPosition ? `${lineOne} ${field(settings.addressTwoPosition)}`.trim() : lineOne
  return {
    firstName,
    lastName,
    address,
    city: field(settings.cityPosition),
    state: field(settings.statePosition),
    zipCode: field(settings.zipCodePosition),
    phone: field(settings.phonePosition),
    email: field(settings.emailPosition),
    company: field(settings.companyPosition),
    pharmacyReferenceId: field(settings.uniqueIdentifierPosition),
    searchedValue: text,
  }
}

export class CustomQRPlugin implements PharmacyPlugin {
  readonly id = 'CustomQR'
  readonly name = 'Custom QR code'
  readonly version = '1.0.0'
  private settings: CustomQRPharmacySettings | undefined

  async initialize(settings: unknown): Promise<PluginResult> {
    this.settings = settings as CustomQRPharmacySettings
    return { status: 'success', data: undefined }
  }

  async cleanup(): Promise<void> {
    this.settings = undefined
  }

  getSearchLabel = () => 'Custom QR'
  getSettingsComponent = () => 'CustomQRSetup'
  validateSettings = async (): Promise<PluginResult<true>> => ({ status: 'success', data: true })

  async searchCustomer(text: string): Promise<PluginResult<CustomerData>> {
    if (!this.settings) return notInitialized
    if (!text.includes(qrDelimiter(this.settings.delimiterSelect))) {
      return {
        status: 'error',
        error: { type: 'validation', message: 'Barcode does not match the configured delimiter' },
      }
    }
    const customer = readQrCustomer(text, this.settings)
    logIfVerbose(this.settings, 'Successfully mapped qr code data')
    return { status: 'success', data: customer }
  }

  async afterShipmentCreated(): Promise<PluginResult> {
    return this.settings ? { status: 'success', data: undefined } : notInitialized
  }
}
