import { describe, expect, it } from 'vitest'
import { hoursAndMinutes, twoDigits } from './clock-text'

describe('twoDigits', () => {
  it.each([
    [0, '00'],
    [7, '07'],
    [10, '10'],
    [59, '59'],
    [2026, '2026'],
  ])('%i is %s', (n, text) => {
    expect(twoDigits(n)).toBe(text)
  })
})

describe('hoursAndMinutes', () => {
  it.each([
    [new Date(2026, 11, 16, 0, 0), '00:00'],
    [new Date(2026, 11, 16, 9, 5), '09:05'],
    [new Date(2026, 11, 16, 14, 30, 59), '14:30'],
    [new Date(2026, 11, 16, 23, 59), '23:59'],
  ])('%s is %s', (at, text) => {
    expect(hoursAndMinutes(at)).toBe(text)
  })
})
