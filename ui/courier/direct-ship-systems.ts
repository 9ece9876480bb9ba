// What each pharmacy system makes of the search-and-ship screen. A new system's id
// fails to compile here until it names each of its choices.
import type { CustomerData } from './pharmacy-records'
import { isSoftwareId, type SoftwareId } from '../settings/software'
import type { ShipmentForm } from './courier-types'

/** The columns of a system's row in `shipments`, beyond the four every row has. */
export type ShipmentRecordForm = 'plain' | 'withSalesReceipt' | 'withPioneerShipment' | 'none'

export type DirectShipRules = {
  /** Whether the system's first-name switch counts; the last-name switch always does. */
  firstNameSwitch: boolean
  takesExtras: boolean
  /** The shipment options the system's search fills, from the found customer's metadata. */
  metadataFields: (metadata: Record<string, unknown>) => Partial<ShipmentForm>
  /** The prescription the shipment row and the courier attempt are known by. */
  reference: (customer: CustomerData) => string
  record: ShipmentRecordForm
}

const searched = (customer: CustomerData) => customer.searchedValue
const noFields = () => ({})

// The board's systems, which never reach the screen and keep their orders in tables of
// their own, and an id that no release knows (a hand-edited settings file).
const noRulesOfItsOwn: DirectShipRules = {
  firstNameSwitch: false,
  takesExtras: true,
  metadataFields: noFields,
  reference: searched,
  record: 'none',
}

export const directShipRules: Record<SoftwareId, DirectShipRules> = {
  Liberty: {
    firstNameSwitch: false,
    takesExtras: true,
    metadataFields: noFields,
    reference: searched,
    record: 'plain',
  },
  Pioneer: {
    firstNameSwitch: false,
    takesExtras: false,
    metadataFields: noFields,
    reference: searched,
    record: 'withSalesReceipt',
  },
  Database: {
    firstNameSwitch: true,
    takesExtras: true,
    metadataFields: (metadata) => ({
      needsRefrigeration: Boolean(metadata.needsRefrigeration ?? false),
      signatureRequired: Boolean(metadata.isSignatureRequired ?? false),
      specialInstructions: String(metadata.instructions ?? ''),
      description: String(metadata.description ?? ''),
    }),
    reference: searched,
    record: 'none',
  },
  PioneerApi: {
    firstNameSwitch: false,
    takesExtras: false,
    metadataFields: (metadata) => ({ declaredValue: (metadata.declaredValue as number | string | undefined) ?? 0 }),
    reference: searched,
    record: 'withPioneerShipment',
  },
  ScriptPro: {
    firstNameSwitch: false,
    takesExtras: true,
    metadataFields: noFields,
    reference: searched,
    record: 'none',
  },
  CustomQR: {
    firstNameSwitch: false,
    takesExtras: true,
    metadataFields: noFields,
    reference: (customer) => customer.pharmacyReferenceId || customer.searchedValue,
    record: 'plain',
  },
  PrimeRX: noRulesOfItsOwn,
  ComputerRX: noRulesOfItsOwn,
}

export const directShipRulesOf = (id: string): DirectShipRules =>
  isSoftwareId(id) ? directShipRules[id] : noRulesOfItsOwn
