import { describe, expect, it } from 'vitest'
import { attemptNotice, attemptTime, type CourierAttempt } from './courier-attempts'
import { standingAttemptsText } from '../shipping/standing-attempts-notice'

const attempt = (over: Partial<CourierAttempt> = {}): CourierAttempt => ({
  id: 1,
  pharmacySoftware: 'PrimeRX',
  orderRef: 'PX1',
  customer: '',
  requestBody: '{}',
  startedAt: new Date(2026, 11, 16, 9, 5).toISOString(),
  courierOrderId: null,
  ...over,
})

describe('what a standing attempt says', () => {
  const now = new Date(2026, 11, 16, 17, 0)
  it.each([
    ['today', new Date(2026, 11, 16, 9, 5), '09:05'],
    ['an earlier day', new Date(2026, 11, 15, 23, 59), '2026-12-15 23:59'],
  ])('gives the time of an attempt made %s', (_, at, shown) => {
    expect(attemptTime(attempt({ startedAt: at.toISOString() }), now)).toBe(shown)
  })

  it('tells an unanswered attempt from an order booked without a tracking number', () => {
    // The fixture's attempt is dated: on another day than the run's the notice gives its date too.
    expect(attemptNotice(attempt())).toMatch(
      /^may already be booked at the courier \(attempt at (\d{4}-\d{2}-\d{2} )?\d{2}:\d{2}\)$/,
    )
    expect(attemptNotice(attempt({ courierOrderId: '77' }))).toBe(
      'was booked at the courier as order 77 without a tracking number',
    )
  })

  it('lists at most five standing attempts after a restart, naming board orders and customers', () => {
    const many = [
      attempt({ courierOrderId: '77' }),
      attempt({ pharmacySoftware: 'CustomQR', orderRef: 'RX9', customer: 'Ann Lee' }),
      ...Array.from({ length: 5 }, (_, i) => attempt({ orderRef: `PX${i + 2}` })),
    ]
    const lines = standingAttemptsText(many).split('; ')
    expect(lines).toHaveLength(6)
    expect(lines.slice(0, 2)).toEqual([
      'The courier may already have these orders, sent without a stored answer: Order PX1: booked as courier order 77 without a tracking number',
      expect.stringMatching(/^Ann Lee, RX9: attempt at /),
    ])
    expect(lines.at(-1)).toBe('and 2 more. Check them at the courier before booking them again.')
  })

  it('cuts a long customer name or reference, since the list is shown whole', () => {
    const text = standingAttemptsText([attempt({ orderRef: 'R'.repeat(500), customer: 'N'.repeat(500) })])
    expect(text).toContain(`${'N'.repeat(40)}…, ${'R'.repeat(40)}…: attempt at `)
    expect(text.length).toBeLessThan(300)
  })
})
