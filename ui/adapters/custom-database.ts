// A pharmacy's own SQL Server table, searched and written through the table and column
// mapping the user chose in setup. Every mapped name enters the statements delimited.
import type { DatabasePharmacySettings, TableMapping } from '../settings/model'
import { isError } from '../shell/result'
import type { DbRow } from './db-connection'
import { notInitialized, type PharmacyPlugin, type ShipmentInfo } from './plugin'
import { failed, succeeded, type CustomerData, type PluginResult } from '../courier/pharmacy-records'
import { allOrNothing, sqlIdentifier, tableIdentifier } from './sql-text'
import { SqlServerAdapter } from './sql-server-adapter'

// The customer columns in the order the lookup selects them.
const customerColumns = [
  'lastName',
  'firstName',
  'addressOne',
  'addressTwo',
  'addressThree',
  'areaCode',
  'email',
  'company',
  'instructions',
  'descriptions',
  'isSignatureRequired',
  'needsRefrigeration',
  'city',
  'state',
  'zipcode',
  'phoneNumber',
] as const satisfies ReadonlyArray<keyof TableMapping>

export type Lookup = { query: string; values: unknown[] }

/** Throws when the mapping cannot make a statement; the screen shows the message. */
export function buildLookup(mapping: TableMapping, by: 'primarySearch' | 'secondarySearch', value: string): Lookup {
  const columns = customerColumns.map((field) => mapping[field]).filter((column) => column !== '')
  if (columns.length === 0) throw new Error('No columns selected')
  if (mapping.tableName === '' || mapping[by] === '') throw new Error('Table name or search column not configured')
  const list = columns.map((column) => sqlIdentifier(column)).join(', ')
  return {
    query: `SELECT ${list} FROM ${tableIdentifier(mapping.tableName)} WHERE ${sqlIdentifier(mapping[by])} = @P1`,
    values: [value.trim()],
  }
}

const YES_WORDS = ['true', '1', 'yes']

export function databaseCustomer(row: DbRow, mapping: TableMapping, value: string): CustomerData {
  const raw = (field: keyof TableMapping) => (mapping[field] === '' ? undefined : row[mapping[field]])
  const text = (field: keyof TableMapping) => {
    const v = raw(field)
    return v === undefined || v === null ? '' : String(v)
  }
  const flag = (field: keyof TableMapping) => {
    const v = raw(field)
    return v === true || v === 1 || (typeof v === 'string' && YES_WORDS.includes(v))
  }
  return {
    firstName: text('firstName'),
    lastName: text('lastName'),
    address: `${text('addressOne')} ${text('addressTwo')} ${text('addressThree')}`,
    city: text('city'),
    state: text('state'),
    zipCode: text('zipcode'),
    phone: `${text('areaCode')} ${text('phoneNumber')}`,
    email: text('email'),
    company: text('company'),
    pharmacyReferenceId: value,
    searchedValue: value,
    metadata: {
      instructions: text('instructions'),
      description: text('descriptions'),
      isSignatureRequired: flag('isSignatureRequired'),
      needsRefrigeration: flag('needsRefrigeration'),
    },
  }
}

export class DatabasePlugin extends SqlServerAdapter<DatabasePharmacySettings> implements PharmacyPlugin {
  readonly id = 'Database'
  readonly name = 'Database'
  readonly version = '1.0.0'

  getSearchLabel(): string {
    return 'Search'
  }

  getSettingsComponent(): string {
    return 'DatabaseSetup'
  }

  async searchCustomer(value: string): Promise<PluginResult<CustomerData>> {
    const session = this.session()
    if (!session) return notInitialized()
    const mapping = session.settings.selectedSearchTable
    // A lookup the database refused is tried past like a miss, but if no lookup got an
    // answer at all, the refusal is what the user needs to see.
    let refusal: string | undefined
    let answered = false
    const lookUp = async (by: 'primarySearch' | 'secondarySearch') => {
      const lookup = buildLookup(mapping, by, value)
      const found = await session.db.select(lookup.query, lookup.values)
      if (isError(found)) {
        refusal ??= found.error.message
        return undefined
      }
      answered = true
      return found.data[0]
    }

    this.log(`Searching for customer with primary search: ${value}`)
    let row = await lookUp('primarySearch')
    if (row) {
      const customer = databaseCustomer(row, mapping, value)
      this.log(`Found customer with primary search: ${customer.firstName} ${customer.lastName}`)
      return succeeded(customer)
    }
    this.log(`Failed to find customer with primary search using: ${value}, trying secondary search`)
    if (mapping.secondarySearch !== '') {
      this.log(`Searching for customer with secondary search: ${value}`)
      row = await lookUp('secondarySearch')
      if (row) {
        this.log(`Found customer with secondary search: ${value}`)
        return succeeded(databaseCustomer(row, mapping, value))
      }
    }
    this.log(`Failed to find customer with secondary search: ${value}`)
    if (!answered && refusal !== undefined) return failed('unknown', refusal)
    return failed('unknown', `Could not find match using: ${value}`)
  }

  async afterShipmentCreated(shipment: ShipmentInfo, customer: CustomerData): Promise<PluginResult> {
    const session = this.session()
    if (!session) return notInitialized()
    const target = session.settings.selectedInsertTable
    const references = [customer.searchedValue, ...shipment.extra]
    const listed = references.join(', ')
    this.log(`Attempting to insert ${references.length} row(s) into table: ${target.tableName} — references: ${listed}`)
    const columns = `${sqlIdentifier(target.referenceNumber)}, ${sqlIdentifier(target.trackingNumber)}`
    const tracking = shipment.order.TrackingNumber ?? null
    const batch = allOrNothing(
      (p) => `INSERT INTO ${tableIdentifier(target.tableName)} (${columns}) VALUES (${p(1)}, ${p(2)})`,
      references.map((reference) => [reference, tracking]),
    )
    const written = await session.db.execute(batch.query, batch.values)
    // The rows go in together, so a failure names every reference that was not written.
    const named = `"${listed}"`
    if (isError(written)) {
      this.log(`Failed to insert reference ${named} into Custom database`)
      return failed('unknown', `Failed to insert reference ${named} into Custom database: ${written.error.message}`)
    }
    for (const reference of references) this.log(`Successfully inserted reference "${reference}" into custom database`)
    return succeeded(undefined)
  }
}
