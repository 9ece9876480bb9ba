import { describe, expect, it } from 'vitest'
import { defaultPharmacySettings, type PharmacySelection } from '../settings/model'
import type { SoftwareId } from '../settings/software'
import type { ShipmentForm } from '../courier/courier-types'
import {
  addExtraPrescription,
  bookingOf,
  customerFormOf,
  emptyShipmentForm,
  metadataFields,
  nameRulesOf,
  showsExtras,
} from './ship-forms'
import { ann } from './testing/found-customer'

const pharmacyOf = (id: SoftwareId, switches: object = {}) =>
  ({ currentSelection: id, settings: { ...defaultPharmacySettings[id](), ...switches } }) as PharmacySelection

const rush = { ID: 5, Name: 'Rush', ServiceLevel: 'Rush' }
const nextDay = { ID: 'N1', Name: 'Next', ServiceLevel: 'Next Day' }

describe('the found customer in the forms', () => {
  it('takes only the Ship To fields', () => {
    const { pharmacyReferenceId: _, searchedValue: __, ...shipTo } = ann
    expect(customerFormOf({ ...ann, metadata: { instructions: 'x' } })).toEqual(shipTo)
  })

  it.each<[string, SoftwareId, Record<string, unknown> | undefined, Partial<ShipmentForm>]>([
    [
      'the custom database fills the options it stores',
      'Database',
      { needsRefrigeration: 1, isSignatureRequired: true, instructions: 'Ring twice', description: 'Insulin' },
      { needsRefrigeration: true, signatureRequired: true, specialInstructions: 'Ring twice', description: 'Insulin' },
    ],
    [
      'the custom database without those options clears them',
      'Database',
      {},
      { needsRefrigeration: false, signatureRequired: false, specialInstructions: '', description: '' },
    ],
    ['the Pioneer API fills the declared value', 'PioneerApi', { declaredValue: '12.50' }, { declaredValue: '12.50' }],
    ['the Pioneer API without a value declares 0', 'PioneerApi', { instructions: 'x' }, { declaredValue: 0 }],
    ['another system fills nothing', 'Liberty', { declaredValue: 9, instructions: 'x' }, {}],
    ['no metadata fills nothing', 'Database', undefined, {}],
  ])('%s', (_, system, metadata, fields) => {
    expect(metadataFields(pharmacyOf(system), { ...ann, metadata })).toEqual(fields)
  })
})

describe('the rules of each system', () => {
  it.each<[SoftwareId, object, boolean, boolean, boolean]>([
    // system, its switches, first name required, last name required, extras shown
    ['Database', { firstNameRequired: true, lastNameRequired: true }, true, true, true],
    ['Database', { firstNameRequired: false, lastNameRequired: false }, false, false, true],
    ['Liberty', { firstNameRequired: true, lastNameRequired: true }, false, true, true],
    ['Liberty', {}, false, false, true],
    ['Pioneer', {}, false, false, false],
    ['PioneerApi', {}, false, false, false],
    ['CustomQR', {}, false, false, true],
  ])('%s with %j', (system, switches, first, last, extras) => {
    const pharmacy = pharmacyOf(system, switches)
    expect([nameRulesOf(pharmacy), showsExtras(pharmacy)]).toEqual([
      { firstNameRequired: first, lastNameRequired: last },
      extras,
    ])
  })
})

describe('addExtraPrescription', () => {
  it.each([
    ['a new code', ['RX1'], 'RX2', true, ['RX1', 'RX2']],
    ['a code already listed', ['RX1'], 'RX1', false, ['RX1']],
    ['an empty code', [], '', false, []],
  ])('%s', (_, before, code, added, after) => {
    const form = { ...emptyShipmentForm(''), extraPrescriptions: [...before] }
    expect([addExtraPrescription(form, code), form.extraPrescriptions]).toEqual([added, after])
  })
})

describe('bookingOf', () => {
  const form = () => ({ ...emptyShipmentForm(5), extraPrescriptions: ['RX7'] })

  it.each<[string, unknown, unknown[], unknown]>([
    ['the chosen level', 5, [nextDay, rush], rush],
    ['the first level when the chosen one is not offered', 9, [nextDay, rush], nextDay],
    ['the first level when none is chosen', '', [nextDay, rush], nextDay],
    ['nothing without levels', 5, [], null],
  ])('takes %s', (_, serviceType, levels, level) => {
    const taken = bookingOf(ann, customerFormOf(ann), { ...form(), serviceType }, levels as (typeof rush)[])
    expect(taken && [taken.level, taken.shipmentForm.serviceType]).toEqual(level && [level, (level as typeof rush).ID])
  })

  it('takes copies, so edits after the press do not reach the booking', () => {
    const customerForm = customerFormOf(ann)
    const shipmentForm = form()
    const taken = bookingOf(ann, customerForm, shipmentForm, [rush])!
    customerForm.address = '2 Oak St'
    shipmentForm.extraPrescriptions.push('RX8')
    expect([taken.customerForm.address, taken.shipmentForm.extraPrescriptions]).toEqual(['1 Elm St', ['RX7']])
  })

  it('refuses a booking without a found customer, before it looks at the levels', () => {
    expect(() => bookingOf(null, customerFormOf(ann), form(), [])).toThrow('No customer has been found for this order')
  })
})
