// PioneerRx by database: a sale transaction's patient found by barcode in one of two
// point-of-sale address views (the configured one first); one shipment row written back.
import type { PioneerPharmacySettings } from '../settings/model'
import { isError } from '../shell/result'
import type { DbRow } from './db-connection'
import { notInitialized, type PharmacyPlugin, type ShipmentInfo } from './plugin'
import { failed, succeeded, type CustomerData, type PluginResult } from '../courier/pharmacy-records'
import { columnText } from './row-text'
import { SqlServerAdapter } from './sql-server-adapter'

type SearchOption = PioneerPharmacySettings['searchOption']

const lookupIn = (view: string) =>
  'SELECT PatientFullNameFirstThenLast, PatientAddress, StateCode, ZipCode, Email, PatientCityStateZip, ' +
  'PatientCellPhone, PatientPhone, SaleTransactionID, SaleReceiptNumber, ShippingDeclaredValue, DeliveryShopperID ' +
  `FROM PointOfSale.${view} WHERE LTRIM(RTRIM(Barcode)) = @P1`
const lookups: Record<SearchOption, string> = {
  ShippingView: lookupIn('SaleTransactionShippingAddressView'),
  DeliveryView: lookupIn('SaleTransactionDeliveryAddressView'),
}
const shipmentInsert = 'INSERT INTO PointOfSale.Shipment (SaleReceiptString, TrackingNumber) VALUES (@P1, @P2)'

/** "JOHN Q PUBLIC" is John Public; a single word is a last name. */
export function splitFullName(fullName: string): { firstName: string; lastName: string } {
  const words = fullName.trim().split(/\s+/).filter(Boolean)
  const lastName = words.pop() ?? ''
  return { firstName: words[0] ?? '', lastName }
}

/** "SPRINGFIELD, IL 62704" as city, state piece and ZIP piece. */
export function splitCityStateZip(text: string): { city: string; state: string; zip: string } {
  const comma = text.indexOf(', ')
  if (comma < 0) return { city: text, state: '', zip: '' }
  const remainder = text.slice(comma + 2).split(', ')[0]
  const [state = '', zip = ''] = remainder.split(' ')
  return { city: text.slice(0, comma), state, zip }
}

export function pioneerCustomer(row: DbRow, value: string): CustomerData {
  const text = (column: string) => columnText(row, column)
  const pieces = splitCityStateZip(text('PatientCityStateZip'))
  return {
    ...splitFullName(text('PatientFullNameFirstThenLast')),
    address: text('PatientAddress'),
    city: pieces.city,
    state: text('StateCode') || pieces.state,
    zipCode: text('ZipCode') || pieces.zip,
    phone: text('PatientCellPhone') || text('PatientPhone'),
    email: text('Email'),
    company: '',
    pharmacyReferenceId: value,
    searchedValue: value,
    metadata: {
      originalRow: row,
      saleTransactionId: text('SaleTransactionID'),
      saleReceiptNumber: text('SaleReceiptNumber'),
      deliveryShopperId: text('DeliveryShopperID'),
    },
  }
}

export class PioneerPlugin extends SqlServerAdapter<PioneerPharmacySettings> implements PharmacyPlugin {
  readonly id = 'Pioneer'
  readonly name = 'Pioneer Rx'
  readonly version = '1.0.0'

  getSearchLabel(): string {
    return 'Search by Barcode'
  }

  getSettingsComponent(): string {
    return 'PioneerSetup'
  }

  async searchCustomer(value: string): Promise<PluginResult<CustomerData>> {
    const session = this.session()
    if (!session) return notInitialized()
    const option = session.settings.searchOption
    const first: SearchOption = option === 'ShippingView' ? 'ShippingView' : 'DeliveryView'
    const second: SearchOption = first === 'ShippingView' ? 'DeliveryView' : 'ShippingView'
    const barcode = [value.trim()]
    this.log(`Searching for a pioneer customer using barcode: ${value}`)

    let found = await session.db.select(lookups[first], barcode)
    if (isError(found)) {
      this.log(`Failed to find pioneer customer with barcode ${value} using the ${option} option`)
      return failed('unknown', found.error.message)
    }
    if (found.data.length === 0) {
      found = await session.db.select(lookups[second], barcode)
      if (isError(found)) return failed('unknown', found.error.message)
      if (found.data.length === 0) {
        this.log(`could not find customer for ${value}`)
        return failed('notFound', 'Customer not found')
      }
    }
    const customer = pioneerCustomer(found.data[0], value)
    this.log(`found the pioneer customer: ${customer.firstName} ${customer.lastName}`)
    return succeeded(customer)
  }

  async afterShipmentCreated(shipment: ShipmentInfo, customer: CustomerData): Promise<PluginResult> {
    const session = this.session()
    if (!session) return notInitialized()
    this.log('Inserting shipment into PointOfSale.Shipment table')
    const receipt = customer.metadata?.saleReceiptNumber ?? null
    const written = await session.db.execute(shipmentInsert, [receipt, shipment.order.TrackingNumber ?? null])
    if (isError(written)) {
      this.log(`Failed to update Pioneer database: ${written.error.message}`)
      return failed('unknown', `Failed to update Pioneer database: ${written.error.message}`)
    }
    this.log(`Successfully inserted shipment for ${customer.firstName} ${customer.lastName} into Pioneer database`)
    return succeeded(undefined)
  }
}
