import { describe, expect, it } from 'vitest'
import { emptyTableMapping, type TableMapping } from '../../settings/model'
import { autoMapColumns, normalizeColumnName } from './column-mapping'

const mapped = (columns: string[], before: Partial<TableMapping> = {}) => {
  const mapping = { ...emptyTableMapping(), tableName: '[dbo].[T]', ...before }
  autoMapColumns(mapping, columns)
  // Only what holds a column, so each row names exactly the fields it expects.
  return Object.fromEntries(Object.entries(mapping).filter(([, v]) => v !== ''))
}

describe('autoMapColumns', () => {
  it.each([
    {
      columns: [
        'RxNumber',
        'First Name',
        'LastName',
        'Addr1',
        'Address_2',
        'City',
        'ST',
        'ZipCode',
        'PhoneArea',
        'Phone',
        'EMail',
        'ShipNotes',
      ],
      result: {
        firstName: 'First Name',
        lastName: 'LastName',
        addressOne: 'Addr1',
        addressTwo: 'Address_2',
        city: 'City',
        state: 'ST',
        zipcode: 'ZipCode',
        areaCode: 'PhoneArea',
        phoneNumber: 'Phone',
        email: 'EMail',
        instructions: 'ShipNotes',
      },
    },
    // Both score 494: the earlier column wins.
    { columns: ['Email1', 'Email2'], result: { email: 'Email1' } },
    // Street's other candidate (state, 491) is taken, so it stays unassigned.
    { columns: ['State', 'Street', 'Address'], result: { state: 'State', addressOne: 'Address' } },
    // CustomerStreet scores 283 for addressOne and state alike: the earlier field wins.
    { columns: ['CustomerStreet', 'Town'], result: { city: 'Town', addressOne: 'CustomerStreet' } },
    { columns: ['Reference_No', 'TrackNum'], result: { referenceNumber: 'Reference_No', trackingNumber: 'TrackNum' } },
    { columns: [], result: {} },
  ])('maps $columns', ({ columns, result }) => {
    expect(mapped(columns)).toEqual({ tableName: '[dbo].[T]', ...result })
  })

  it('keeps the earlier choice of a field the new table has no column for, and never touches the table name', () => {
    expect(mapped(['Town'], { tableName: '[x].[New]', firstName: 'GivenName', city: 'OldCity' })).toEqual({
      tableName: '[x].[New]',
      firstName: 'GivenName',
      city: 'Town',
    })
  })

  // It is a candidate of every field; the shortest first synonym ("zip", 400 - 0 - 3) wins it.
  it('gives a column whose name normalises to nothing to one field only', () => {
    expect(mapped(['__'])).toEqual({ tableName: '[dbo].[T]', zipcode: '__' })
  })
})

it.each([
  ['First_Name', 'firstname'],
  ['Zip-Code', 'zipcode'],
  ['LAST NAME', 'lastname'],
  ['\tE mail_\n', 'email'],
])('normalizeColumnName(%j) is %j', (raw, name) => expect(normalizeColumnName(raw)).toBe(name))
