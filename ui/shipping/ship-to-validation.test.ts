import { describe, expect, it } from 'vitest'
import { validateShipTo, type FieldErrors } from './ship-to-validation'

describe('validateShipTo', () => {
  const valid = {
    firstName: '',
    lastName: '',
    address: '1 Main',
    city: 'Austin',
    state: 'TX',
    zipCode: '73301',
    phone: '512 555 0100',
    email: '',
    company: '',
  }
  const none = { firstNameRequired: false, lastNameRequired: false }

  it.each([
    ['zipCode', '12345', undefined],
    ['zipCode', '12345-6789', undefined],
    ['zipCode', '123456789', undefined],
    ['zipCode', '1234', 'Invalid zip code format'],
    ['zipCode', '12345-678', 'Invalid zip code format'],
    ['zipCode', ' 12345', 'Invalid zip code format'],
    ['zipCode', '   ', 'Invalid zip code format'],
    ['zipCode', '', 'Zip code is required'],
    ['phone', '(555) 123-4567', undefined],
    ['phone', '+1 555 123 4567', 'Invalid phone format'],
    ['phone', '   ', 'Phone is required'],
    ['address', ' ', 'Address is required'],
    ['city', '', 'City is required'],
    ['state', '', 'State is required'],
  ] as const)('%s %j gives %j', (field, text, message) => {
    expect(validateShipTo({ ...valid, [field]: text }, none, {})[field]).toBe(message)
  })

  it.each([
    [{ firstNameRequired: false, lastNameRequired: true }, { lastName: 'Last name is required' }],
    [{ firstNameRequired: true, lastNameRequired: false }, { firstName: 'First name is required' }],
    [none, {}],
  ])('name rules %j', (rules, errors) => {
    expect(validateShipTo(valid, rules, {})).toEqual(errors)
  })

  it('keeps a service-area message over a well-formed ZIP', () => {
    const before: FieldErrors = { zipCode: '73301 is not in your service area.', phone: 'stale' }
    expect(validateShipTo(valid, none, before)).toEqual({ zipCode: '73301 is not in your service area.' })
  })
})
