// A board list holds its orders with only the listed columns; saving or booking one
// completes it, in place, from its stored row.
import { toRaw } from 'vue'
import type { PharmacyOrder } from './plugin'

type Fields = Record<string, unknown>

const listed = new WeakSet<object>()

const isObject = (value: unknown): value is Fields =>
  value !== null && typeof value === 'object' && !Array.isArray(value)

// Fields of columns the list did not read come out of the row mapping as undefined;
// they are left out (built anew rather than deleted, which would slow every later read).
function withoutAbsent(fields: Fields): Fields {
  const kept: Fields = {}
  for (const key in fields) {
    const value = fields[key]
    if (value !== undefined) kept[key] = isObject(value) ? withoutAbsent(value) : value
  }
  return kept
}

/** An order read from the listed columns, known as such until it is completed. */
export function listedOrder(order: PharmacyOrder): PharmacyOrder {
  const kept = withoutAbsent(order) as PharmacyOrder
  listed.add(kept)
  return kept
}

export const isListed = (order: PharmacyOrder) => listed.has(toRaw(order))

// What the order has, edits included, stays; only what it lacks is taken.
function fillAbsent(target: Fields, whole: Fields) {
  for (const [key, value] of Object.entries(whole)) {
    if (!(key in target)) target[key] = value
    else if (isObject(target[key]) && isObject(value)) fillAbsent(target[key], value)
  }
}

/** Gives a listed order the rest of its record. */
export function complete(order: PharmacyOrder, whole: PharmacyOrder): void {
  fillAbsent(order as Fields, whole as Fields)
  listed.delete(toRaw(order))
}
