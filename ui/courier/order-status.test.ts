import { describe, expect, it } from 'vitest'
import { toOrderStatus } from './order-status'

describe('toOrderStatus', () => {
  it.each([
    ['new', 0],
    ['in_progress', 1],
    ['delivered', 2],
    ['canceled', -1],
    ['New', undefined],
    ['cancelled', undefined],
    ['', undefined],
    ['toString', undefined],
  ])('%j is stored as %j', (tab, status) => {
    expect(toOrderStatus(tab)).toBe(status)
  })
})
