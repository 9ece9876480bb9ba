// The search-and-ship screen's two forms and what is read from them: the empty
// forms, the found customer's fields, the booking taken at Create Shipment and
// the label of a booked order. No I/O here.
import type { CustomerData } from '../courier/pharmacy-records'
import type { LabelAddress, LabelData } from '../label'
import type { PharmacySelection } from '../settings/model'
import type { CreatedOrder, CustomerForm, PriceSet, ShipmentForm } from '../courier/courier-types'
import { directShipRulesOf } from '../courier/direct-ship-systems'
import type { NameRules } from './ship-to-validation'

export const emptyCustomerForm = (): CustomerForm => ({
  firstName: '',
  lastName: '',
  address: '',
  city: '',
  state: '',
  zipCode: '',
  phone: '',
  email: '',
  company: '',
})

export const emptyShipmentForm = (defaultService: unknown): ShipmentForm => ({
  serviceType: defaultService,
  timeAvailable: '',
  numberOfPackages: '1',
  declaredValue: undefined,
  extraPrescriptions: [],
  specialInstructions: '',
  description: '',
  signatureRequired: false,
  needsRefrigeration: false,
})

/** What one booking is made of, taken when Create Shipment is pressed. */
export type Booking = {
  customer: CustomerData
  customerForm: CustomerForm
  shipmentForm: ShipmentForm
  level: PriceSet
}

/** A courier order that exists, and which of the steps after booking are done. */
export type BookedOrder = Booking & { order: CreatedOrder; recorded: boolean; writtenBack: boolean }

type PharmacySwitches = { verboseLogging?: boolean; firstNameRequired?: boolean; lastNameRequired?: boolean }

export const switchesOf = (pharmacy: PharmacySelection) => pharmacy.settings as PharmacySwitches

export const nameRulesOf = (pharmacy: PharmacySelection): NameRules => ({
  firstNameRequired:
    directShipRulesOf(pharmacy.currentSelection).firstNameSwitch && switchesOf(pharmacy).firstNameRequired === true,
  lastNameRequired: switchesOf(pharmacy).lastNameRequired === true,
})

export const showsExtras = (pharmacy: PharmacySelection) => directShipRulesOf(pharmacy.currentSelection).takesExtras

/** The Ship To fields of a found customer. */
export function customerFormOf(customer: CustomerData): CustomerForm {
  const form = emptyCustomerForm()
  for (const field of Object.keys(form) as Array<keyof CustomerForm>) form[field] = customer[field]
  return form
}

/** The shipment options a system's search answers with, for the fields it fills. */
export function metadataFields(pharmacy: PharmacySelection, customer: CustomerData): Partial<ShipmentForm> {
  const metadata = customer.metadata
  return metadata ? directShipRulesOf(pharmacy.currentSelection).metadataFields(metadata) : {}
}

/** Adds a code once; false when it is already in the list. */
export function addExtraPrescription(form: ShipmentForm, code: string): boolean {
  if (code === '' || form.extraPrescriptions.includes(code)) return false
  form.extraPrescriptions.push(code)
  return true
}

/** The chosen level, else the courier's first; none when no levels are loaded. */
export const resolveLevel = (levels: PriceSet[], serviceType: unknown): PriceSet | undefined =>
  levels.find((level) => level.ID === serviceType) ?? levels[0]

/** A copy of both forms as they are now, with the level's own ID; null without a level. */
export function bookingOf(
  customer: CustomerData | null,
  customerForm: CustomerForm,
  shipmentForm: ShipmentForm,
  levels: PriceSet[],
): Booking | null {
  if (!customer) throw new Error('No customer has been found for this order')
  const level = resolveLevel(levels, shipmentForm.serviceType)
  if (!level) return null
  const options = JSON.parse(JSON.stringify(shipmentForm)) as ShipmentForm
  return { customer, customerForm: { ...customerForm }, shipmentForm: { ...options, serviceType: level.ID }, level }
}

export function labelOf(booked: BookedOrder, shipFrom: LabelAddress): LabelData {
  const form = booked.customerForm
  return {
    trackingNumber: String(booked.order.TrackingNumber ?? ''),
    serviceType: booked.level.ServiceLevel,
    shipFrom,
    shipTo: {
      address: form.address,
      company: form.company,
      city: form.city,
      state: form.state,
      zipCode: form.zipCode,
      name: `${form.firstName} ${form.lastName}`,
      phone: form.phone,
    },
    description: booked.shipmentForm.description,
    specialInstructions: booked.shipmentForm.specialInstructions,
    signatureRequired: booked.shipmentForm.signatureRequired,
    refrigerated: booked.shipmentForm.needsRefrigeration,
  }
}
