import { describe, expect, it } from 'vitest'
import type { CustomQRPharmacySettings } from '../settings/model'
import { CustomQRPlugin, qrDelimiter, readQrCustomer } from './custom-qr'

const settings = (over: Partial<CustomQRPharmacySettings> = {}): CustomQRPharmacySettings => ({
  delimiterSelect: '3',
  verboseLogging: false,
  ...over,
})

const ready = async (over: Partial<CustomQRPharmacySettings> = {}) => {
  const plugin = new CustomQRPlugin()
  await plugin.initialize(settings(over))
  return plugin
}

describe('qrDelimiter', () => {
  it.each([
    ['1', '\t'],
    ['\t', '\t'],
    ['\\t', '\t'],
    ['2', ','],
    [',', ','],
    ['3', '|'],
    [';', '|'],
    [undefined, '|'],
  ])('%j splits at %j', (code, delimiter) => expect(qrDelimiter(code)).toBe(delimiter))
})

describe('CustomQRPlugin.searchCustomer', () => {
  it('maps every configured position of a pipe-separated code, keeping blanks and leaving the rest empty', async () => {
    const plugin = await ready({
      uniqueIdentifierPosition: 1,
      firstNamePosition: 2,
      lastNamePosition: 3,
      addressOnePosition: 4,
      cityPosition: 5,
      statePosition: 6,
      zipCodePosition: 7,
      phonePosition: 8,
      companyPosition: 8,
      emailPosition: 12,
    })
    const code = 'RX77| Ann |Lee|1 Main St|Austin|TX|73301|555-0100'
    expect(await plugin.searchCustomer(code)).toEqual({
      status: 'success',
      data: {
        firstName: ' Ann ',
        lastName: 'Lee',
        address: '1 Main St',
        city: 'Austin',
        state: 'TX',
        zipCode: '73301',
        phone: '555-0100',
        email: '',
        company: '555-0100',
        pharmacyReferenceId: 'RX77',
        searchedValue: code,
      },
    })
  })

  it.each([
    [
      'a full name wins over the name positions, third word dropped',
      { fullNamePosition: 1, firstNamePosition: 2, lastNamePosition: 3 },
      'Ann Marie Lee|X|Y',
      ['Ann', 'Marie'],
    ],
    ['a one-word full name leaves the last name empty', { fullNamePosition: 1 }, 'Cher|', ['Cher', '']],
    [
      'full-name position 0 uses the name positions',
      { fullNamePosition: 0, firstNamePosition: 2, lastNamePosition: 3 },
      'x|Ann|Lee',
      ['Ann', 'Lee'],
    ],
  ])('%s', async (_, over, code, [firstName, lastName]) => {
    const result = await (await ready(over)).searchCustomer(code)
    expect(result).toMatchObject({ status: 'success', data: { firstName, lastName } })
  })

  it.each([
    ['an empty second line', 'a|1 Main St|', '1 Main St'],
    ['an empty first line', 'a||Apt 2', 'Apt 2'],
    ['both lines, trimmed as a whole', 'a| 1 Main St|Apt 2 ', '1 Main St Apt 2'],
  ])('a two-line address with %s', async (_, code, address) => {
    const result = await (await ready({ addressOnePosition: 2, addressTwoPosition: 3 })).searchCustomer(code)
    expect(result).toMatchObject({ status: 'success', data: { address } })
  })

  it('keeps a one-line address untrimmed', async () => {
    const result = await (await ready({ addressOnePosition: 2 })).searchCustomer('a| 1 Main St ')
    expect(result).toMatchObject({ data: { address: ' 1 Main St ' } })
  })

  it('splits a tab code at its tabs and refuses a code without the delimiter', async () => {
    const tabs = await ready({ delimiterSelect: '\\t', cityPosition: 2 })
    expect(await tabs.searchCustomer('x\tAustin')).toMatchObject({ status: 'success', data: { city: 'Austin' } })
    const pipes = await ready({ cityPosition: 2 })
    expect(await pipes.searchCustomer('x,Austin')).toEqual({
      status: 'error',
      error: { type: 'validation', message: 'Barcode does not match the configured delimiter' },
    })
  })

  it('answers "Plugin not initialized" before initialisation and after cleanup', async () => {
    const plugin = await ready()
    await plugin.cleanup()
    const expected = { status: 'error', error: { type: 'connection', message: 'Plugin not initialized' } }
    expect(await plugin.searchCustomer('a|b')).toEqual(expected)
    expect(await plugin.afterShipmentCreated()).toEqual(expected)
    await plugin.initialize(settings())
    expect(await plugin.afterShipmentCreated()).toEqual({ status: 'success', data: undefined })
  })
})

it('reads a position beyond the fields as empty', () => {
  expect(readQrCustomer('a|b', settings({ zipCodePosition: 9 })).zipCode).toBe('')
})
