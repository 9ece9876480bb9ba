// The Ship To form's checks before a booking; the service-area message of the
// ZIP code outlives them until a later check clears it.
import type { CustomerForm } from '../courier/courier-types'

export type CheckedField = 'firstName' | 'lastName' | 'address' | 'city' | 'state' | 'zipCode' | 'phone'
export type FieldErrors = Partial<Record<CheckedField, string>>
export type NameRules = { firstNameRequired: boolean; lastNameRequired: boolean }

const phonePattern = /^[\d\s\-()]+$/
const zipPattern = /^\d{5}(-?\d{4})?$/

const required: Array<[CheckedField, string]> = [
  ['address', 'Address is required'],
  ['city', 'City is required'],
  ['state', 'State is required'],
  ['zipCode', 'Zip code is required'],
  ['phone', 'Phone is required'],
]

export function validateShipTo(form: CustomerForm, rules: NameRules, before: FieldErrors): FieldErrors {
  const errors: FieldErrors = {}
  const blank = (field: CheckedField) => form[field].trim() === ''
  if (rules.firstNameRequired && blank('firstName')) errors.firstName = 'First name is required'
  if (rules.lastNameRequired && blank('lastName')) errors.lastName = 'Last name is required'
  for (const [field, message] of required) if (blank(field)) errors[field] = message
  if (form.phone !== '' && !phonePattern.test(form.phone)) errors.phone = 'Invalid phone format'
  if (form.zipCode !== '' && !zipPattern.test(form.zipCode)) errors.zipCode = 'Invalid zip code format'
  if (before.zipCode) errors.zipCode = before.zipCode
  return errors
}

/** The messages of the fields left empty: a field that a search filled is checked anew at the next booking. */
export function messagesOfEmpty(errors: FieldErrors, form: CustomerForm): FieldErrors {
  return Object.fromEntries(
    Object.entries(errors).filter(([field]) => form[field as CheckedField].trim() === ''),
  ) as FieldErrors
}
