// PioneerRx through its enterprise web API: a sale receipt's barcode leads to its sale
// transaction, and that to the patient's shipping address. The write-back ("ShipmentAdd")
// belongs to the shipment recorder, so this adapter has none.
import type { PioneerApiPharmacySettings } from '../settings/model'
import { errorMessage } from '../shell/error-message'
import { testPioneerConnection } from '../shell/commands'
import {
  createPioneerHeaders,
  createPioneerPayload,
  getPioneerVendorKey,
  handlePioneerApiRequest,
  httpsRequired,
  logPioneerRequestContext,
  pioneerBaseParameters,
  securePioneerOrigin,
  type PioneerApiParameter,
} from './pioneer-api-client'
import { notInitialized, type PharmacyPlugin, type PluginContext } from './plugin'
import { failed, succeeded, type CustomerData, type PluginResult } from '../courier/pharmacy-records'
import { logIfVerbose } from './verbose-log'

type AddressRecord = Record<string, unknown>

const blank = (text: string | undefined) => !text || text.trim() === ''
const textOf = (value: unknown) => (value === null || value === undefined ? '' : String(value))

function requiredText(record: AddressRecord, member: string): string {
  const value = record[member]
  if (typeof value !== 'string') throw new Error(`The PioneerRx address record has no ${member}`)
  return value
}

/** Words are the pieces between single blanks; one word is both first and last name. */
function splitName(fullName: string): { firstName: string; lastName: string } {
  const words = fullName.split(' ')
  return { firstName: words[0], lastName: words[words.length - 1] }
}

/** "SPRINGFIELD, IL 62704": the city before the first comma, then state and ZIP. */
function splitCityStateZip(text: string): { city: string; state: string; zipCode: string } {
  const [city, stateAndZip] = text.split(',')
  const [state = '', zipCode = ''] = stateAndZip === undefined ? [] : stateAndZip.trim().split(' ')
  return { city, state, zipCode }
}

export function pioneerApiCustomer(record: AddressRecord): CustomerData {
  const barcode = textOf(record.barcode)
  return {
    ...splitName(requiredText(record, 'patientFullNameFirstThenLast')),
    address: textOf(record.patientAddress),
    ...splitCityStateZip(requiredText(record, 'patientCityStateZip')),
    phone: textOf(record.patientPhone),
    email: '',
    company: '',
    pharmacyReferenceId: barcode,
    searchedValue: barcode,
    metadata: {
      saleTransactionId: record.saleTransactionID,
      saleReceiptNumber: record.saleReceiptNumber,
      deliveryShopperId: record.deliveryShopperID,
      declaredValue: record.useDeclaredValue,
    },
  }
}

// The list under `results`; a PioneerRx error answer has none.
function resultList(body: string, member: string): unknown[] {
  const answer = JSON.parse(body) as { results?: Record<string, unknown> | null } | null
  const list = answer?.results?.[member]
  return Array.isArray(list) ? list : []
}

export class PioneerApiPlugin implements PharmacyPlugin {
  readonly id = 'PioneerApi'
  readonly name = 'Pioneer Api'
  readonly version = '1.0.0'
  private settings: PioneerApiPharmacySettings | undefined

  async initialize(given: unknown, _context?: PluginContext): Promise<PluginResult> {
    const settings = given as PioneerApiPharmacySettings
    this.settings = undefined
    let answer: string
    try {
      const origin = securePioneerOrigin(settings.apiUrl)
      const kept: PioneerApiPharmacySettings = { ...settings, apiUrl: origin }
      kept.apiKey = await getPioneerVendorKey()
      this.settings = kept
      // The shared key travels as apiKey and the vendor key as privateKey.
      answer = await testPioneerConnection({ apiKey: kept.sharedKey ?? '', privateKey: kept.apiKey, baseUrl: origin })
    } catch (err) {
      this.settings = undefined
      return failed('validation', errorMessage(err))
    }
    return answer === 'true' ? succeeded(undefined) : failed('unknown', answer)
  }

  async cleanup(): Promise<void> {
    this.settings = undefined
  }

  getSearchLabel(): string {
    return 'Search by Barcode'
  }

  getSettingsComponent(): string {
    return 'PioneerApiSetup'
  }

  async validateSettings(given: unknown): Promise<PluginResult<true>> {
    const settings = given as Partial<PioneerApiPharmacySettings>
    if (blank(settings.apiUrl)) return failed('validation', 'Pioneer API URL is required')
    let origin: string
    try {
      origin = new URL(settings.apiUrl!.trim()).origin
    } catch {
      return failed('validation', 'Pioneer API URL must be a valid host URL')
    }
    if (!origin.startsWith('https://')) return failed('validation', httpsRequired)
    if (blank(settings.apiUser)) return failed('validation', 'Pioneer API User is required')
    if (blank(settings.sharedKey)) return failed('validation', 'Pioneer shared key is required')
    return succeeded(true)
  }

  async searchCustomer(query: string): Promise<PluginResult<CustomerData>> {
    const settings = this.settings
    if (!settings) return notInitialized()
    const { apiUrl, apiUser, verboseLogging } = settings
    const log = (message: string) => logIfVerbose(settings, message)
    const call = async (method: string, parameters: PioneerApiParameter[]) => {
      const headers = await createPioneerHeaders(settings.sharedKey ?? '', settings.apiKey ?? '')
      const payload = createPioneerPayload(method, [...pioneerBaseParameters(apiUser), ...parameters])
      const body = await handlePioneerApiRequest(apiUrl, headers, payload, verboseLogging)
      return { headers, payload, body }
    }

    const search = 'SaleTransactionSearch'
    log(
      `[PioneerAPI][searchCustomer] Searching barcode ${query} with ${search} (apiUrl: ${apiUrl}, apiUser: ${apiUser})`,
    )
    const found = await call(search, [{ Name: 'ReceiptBarcode', Value: query }])
    const sales = resultList(found.body, 'saleTransactionSearchResults')
    if (sales.length === 0) {
      if (verboseLogging) {
        log(`[PioneerAPI][searchCustomer] No sale transaction records found for barcode ${query}`)
        const { headers, payload } = found
        logPioneerRequestContext('searchCustomer', { operation: search, query, apiUrl, apiUser, headers, payload })
      }
      return failed('unknown', 'No results were found')
    }
    log(`Found the following results, starting to search for address: ${JSON.stringify(sales)}`)

    const saleTransactionID = (sales[0] as { saleTransactionID?: unknown } | null)?.saleTransactionID
    const lookup = 'SaleTransactionAddressGet'
    const addressed = await call(lookup, [
      { Name: 'ReturnAddressTypeID', Value: '1' },
      { Name: 'SaleTransactionID', Value: saleTransactionID },
    ])
    const addresses = resultList(addressed.body, 'saleTransactionAddressGet')
    if (addresses.length === 0) {
      if (verboseLogging) {
        log(`[PioneerAPI][searchCustomer] No address info found for saleTransactionID ${String(saleTransactionID)}`)
        const { headers, payload } = addressed
        logPioneerRequestContext('searchCustomer', {
          operation: lookup,
          query,
          saleTransactionID,
          apiUrl,
          apiUser,
          headers,
          payload,
        })
      }
      return failed('unknown', 'No address information found')
    }
    const record = addresses[0]
    if (!record || typeof record !== 'object') throw new Error('The PioneerRx address record is not an object')
    return succeeded(pioneerApiCustomer(record as AddressRecord))
  }
}
