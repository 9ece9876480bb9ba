// Liberty: a customer found by prescription (RX) or ticket invoice (BZQ) in Liberty's
// views; every shipment recorded in rxqShipment, one row per prescription.
import type { LibertyPharmacySettings } from '../settings/model'
import { isError } from '../shell/result'
import type { DbRow } from './db-connection'
import { notInitialized, type PharmacyPlugin, type ShipmentInfo } from './plugin'
import { failed, succeeded, type CustomerData, type PluginResult } from '../courier/pharmacy-records'
import { columnText, cut } from './row-text'
import { allOrNothing } from './sql-text'
import { SqlServerAdapter } from './sql-server-adapter'

const invoiceLookup =
  'SELECT LastName, FirstName, Street, Suite, City, State, Zip, ZipPlus, Phone, FamilyIdentification, Invoice ' +
  'FROM TicketShipmentView WHERE LTRIM(RTRIM(Invoice)) = @P1'
const prescriptionLookup =
  'SELECT LastName, FirstName, Street, Suite, City, State, Zip, ZipPlus, Phone, FamilyIdentification, ScriptNumber, ' +
  'EmailAddress FROM [RXShipmentView] WHERE ScriptNumber = @P1'

const shipmentRow = (p: (k: number) => string) =>
  'INSERT INTO rxqShipment (ShipmentType, ShipmentMethod, Reference, ShipmentCost, ShipDate, ShippedAddress, ' +
  'ShippedCity, ShippedState, ShippedZip, ShippedName, ShippedPhone, PackageCount, TrackingNumber) ' +
  `VALUES ('LUMO', ${p(1)}, ${p(2)}, ${p(3)}, ${p(4)}, ${p(5)}, ${p(6)}, ${p(7)}, ${p(8)}, ${p(9)}, ${p(10)}, '1', ${p(11)})`

// Reference, ShippedName and the other texts are 50 characters wide; ShippedZip 9.
const TEXT_WIDTH = 50
const ZIP_WIDTH = 9

/** The script number in a scanned prescription label: one "RX" prefix and the two-digit fill number dropped. */
export function scriptNumber(value: string): string {
  const rest = value.replace(/^rx/i, '')
  return rest.length >= 2 ? rest.slice(0, -2) : rest
}

/** A ZIP+4 fits the column only as its nine digits. */
export function shippedZip(zipCode: string): string {
  return /^\d{5}-\d{4}$/.test(zipCode) ? zipCode.replace('-', '') : cut(zipCode, ZIP_WIDTH)
}

const joinPresent = (parts: string[], separator: string) => parts.filter((part) => part !== '').join(separator)

export function libertyCustomer(row: DbRow, value: string): CustomerData {
  const text = (column: string) => columnText(row, column)
  const zipPlus = text('ZipPlus').trim()
  return {
    firstName: text('FirstName'),
    lastName: text('LastName'),
    address: joinPresent([text('Street'), text('Suite')], ' '),
    city: text('City'),
    state: text('State'),
    zipCode: zipPlus ? `${text('Zip')}-${zipPlus}` : text('Zip'),
    phone: text('Phone'),
    email: text('EmailAddress'),
    company: '',
    pharmacyReferenceId: value,
    searchedValue: value,
    metadata: { suite: text('Suite'), familyIdentification: text('FamilyIdentification'), originalRow: row },
  }
}

const orderText = (value: unknown) => (value === undefined || value === null ? '' : String(value))

export class LibertyPlugin extends SqlServerAdapter<LibertyPharmacySettings> implements PharmacyPlugin {
  readonly id = 'Liberty'
  readonly name = 'Liberty Software'
  readonly version = '1.0.0'

  getSearchLabel(): string {
    return this.settings?.searchOption === 'RX' ? 'RX Number' : 'BZQ Number'
  }

  getSettingsComponent(): string {
    return 'LibertySetup'
  }

  async searchCustomer(value: string): Promise<PluginResult<CustomerData>> {
    const session = this.session()
    if (!session) return notInitialized()
    const [query, parameter] =
      session.settings.searchOption === 'BZQ'
        ? [invoiceLookup, value.trim()]
        : [prescriptionLookup, scriptNumber(value)]
    this.log(`Attempting to search for liberty customer: ${value}`)
    const found = await session.db.select(query, [parameter])
    if (isError(found)) {
      this.log(`failed to find customer with code: ${value}`)
      return failed('unknown', found.error.message)
    }
    if (found.data.length === 0) {
      this.log(`failed to find customer with code: ${value}`)
      return failed('notFound', 'Customer not found')
    }
    this.log(`Successfully found Liberty customer for code: ${value}`)
    return succeeded(libertyCustomer(found.data[0], value))
  }

  async afterShipmentCreated(shipment: ShipmentInfo, customer: CustomerData): Promise<PluginResult> {
    const session = this.session()
    if (!session) return notInitialized()
    this.log(
      'attemting to insert the shipment and customer info into the rxqShipment table: ' +
        `Shipment: ${JSON.stringify(shipment)} Customer Info: ${JSON.stringify(customer)}`,
    )
    const shipDate = new Date().toISOString()
    const references = [customer.searchedValue, ...shipment.extra]
    const rows = references.map((reference) => [
      cut(shipment.serviceType, TEXT_WIDTH),
      cut(reference, TEXT_WIDTH),
      shipment.order.TotalCost ?? null,
      shipDate,
      cut(customer.address, TEXT_WIDTH),
      cut(customer.city, TEXT_WIDTH),
      cut(customer.state, 2),
      shippedZip(customer.zipCode ?? ''),
      cut(`${customer.firstName ?? ''} ${customer.lastName ?? ''}`.trim(), TEXT_WIDTH),
      cut(customer.phone, TEXT_WIDTH),
      cut(orderText(shipment.order.TrackingNumber), TEXT_WIDTH),
    ])
    const batch = allOrNothing(shipmentRow, rows)
    const written = await session.db.execute(batch.query, batch.values)
    if (isError(written)) {
      const name = `${customer.firstName} ${customer.lastName}`
      this.log(`Failed to update Liberty database (rxqShipments) for the customer: ${name}`)
      return failed('unknown', `Failed to update Liberty database: ${written.error.message}`)
    }
    this.log(`Successfully updated the rxqShipment table with customer ${customer.firstName} ${customer.lastName}`)
    return succeeded(undefined)
  }
}
