// The rules of the location-defaults block: the messages shown while typing, and
// the price levels as the select lists them.
import type { PriceSet } from '../../courier/courier-types'

type Typed = number | string | null | undefined

// A number input that was emptied holds the empty text.
const absent = (value: Typed) => value === undefined || value === null

export function refreshRateError(value: Typed): string | undefined {
  if (absent(value)) return undefined
  return typeof value !== 'number' || !(value >= 0.1) ? 'Must be at least 0.1 hours' : undefined
}

export function deliveryHistoryError(value: Typed): string | undefined {
  if (absent(value)) return undefined
  if (typeof value !== 'number' || !Number.isInteger(value)) return 'Must be a whole number'
  if (value < 1) return 'Must be at least 1 day'
  if (value > 30) return 'Cannot exceed 30 days'
  return undefined
}

export type PriceLevels = Map<string, string>

export const priceLevelsOf = (levels: PriceSet[]): PriceLevels =>
  new Map(levels.map((level) => [String(level.ID), String(level.ServiceLevel ?? '')]))

// IDs that are not numbers go last, in the courier's order.
const numericOrder = (id: string) => (Number.isNaN(Number(id)) ? Infinity : Number(id))

export const noPriceLevel = 'null'

export const priceLevelOptions = (levels: PriceLevels) => [
  { value: noPriceLevel, label: '--- Price Level ---', disabled: true },
  ...[...levels]
    .sort(([a], [b]) => numericOrder(a) - numericOrder(b))
    .map(([id, name]) => ({ value: id, label: name })),
]
