// Proposes a column of the chosen table for every field of a table mapping, by
// matching the normalised column names against each field's synonyms.
import type { AvailableTable, TableMapping } from '../../settings/model'

export type MappedField = Exclude<keyof TableMapping, 'tableName'>

/** Lower case, without underscores, hyphens and white space: "First_Name" gives "firstname". */
export const normalizeColumnName = (name: string): string => name.toLowerCase().replace(/[_\-\s]/g, '')

// The order of the fields and of each field's synonyms decides scores and ties.
export const columnSynonyms: ReadonlyArray<readonly [MappedField, readonly string[]]> = [
  ['primarySearch', ['primarysearch', 'primary', 'mainsearch', 'search1']],
  ['secondarySearch', ['secondarysearch', 'secondary', 'search2', 'altsearch']],
  ['firstName', ['firstname', 'fname', 'first', 'givenname']],
  ['lastName', ['lastname', 'lname', 'last', 'surname', 'familyname']],
  ['addressOne', ['address1', 'addressone', 'address', 'street', 'addr1', 'streetaddress']],
  ['addressTwo', ['address2', 'addresstwo', 'addr2', 'addressline2', 'suite', 'apt']],
  ['addressThree', ['address3', 'addressthree', 'addr3', 'addressline3']],
  ['city', ['city', 'town', 'municipality']],
  ['state', ['state', 'province', 'region', 'st']],
  ['zipcode', ['zip', 'zipcode', 'postalcode', 'postal']],
  ['areaCode', ['areacode', 'area', 'phonearea']],
  ['phoneNumber', ['phone', 'phonenumber', 'telephone', 'tel', 'mobile', 'cell']],
  ['email', ['email', 'emailaddress', 'mail']],
  ['company', ['company', 'companyname', 'business', 'organization', 'org']],
  ['instructions', ['instructions', 'instruction', 'notes', 'specialinstructions']],
  ['descriptions', ['description', 'descriptions', 'desc', 'details']],
  ['isSignatureRequired', ['signature', 'signaturerequired', 'requiressignature', 'issignaturerequired', 'sig']],
  ['needsRefrigeration', ['refrigeration', 'needsrefrigeration', 'refrigerate', 'cold', 'refrig']],
  ['referenceNumber', ['reference', 'referencenumber', 'refnumber', 'ref', 'refnum']],
  ['trackingNumber', ['tracking', 'trackingnumber', 'tracknum', 'track']],
]

function score(name: string, synonyms: readonly string[]): number {
  let best = 0
  for (const [i, synonym] of synonyms.entries()) {
    if (name === synonym) return 1000 - i
    if (name.startsWith(synonym)) best = Math.max(best, 500 - i - name.length)
    if (synonym.startsWith(name)) best = Math.max(best, 400 - i - synonym.length)
    if (name.includes(synonym)) best = Math.max(best, 300 - i - name.length)
    if (synonym.includes(name)) best = Math.max(best, 200 - i - synonym.length)
  }
  return best
}

/** The columns of the first listed table of that name; none when it is not listed. */
export const columnsOf = (tables: AvailableTable[] | undefined, tableName: string): string[] =>
  tables?.find((table) => table.tableName === tableName)?.columns ?? []

/**
 * Sets each field of `mapping` to its best column, each column used at most once;
 * fields that find no column keep what they held.
 */
export function autoMapColumns(mapping: TableMapping, columns: string[]): void {
  const normalised = columns.map((raw) => ({ raw, name: normalizeColumnName(raw) }))
  const candidates: Array<{ field: MappedField; column: number; score: number }> = []
  for (const [field, synonyms] of columnSynonyms) {
    normalised.forEach((column, index) => {
      const s = score(column.name, synonyms)
      if (s > 0) candidates.push({ field, column: index, score: s })
    })
  }
  // Array sort is stable: equal scores keep field order, then column order.
  candidates.sort((a, b) => b.score - a.score)
  const fieldsTaken = new Set<MappedField>()
  const columnsTaken = new Set<number>()
  for (const { field, column } of candidates) {
    if (fieldsTaken.has(field) || columnsTaken.has(column)) continue
    mapping[field] = normalised[column].raw
    fieldsTaken.add(field)
    columnsTaken.add(column)
  }
}
