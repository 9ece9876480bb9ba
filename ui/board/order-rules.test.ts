import { describe, expect, it } from 'vitest'
import type { PharmacyOrder } from '../adapters/plugin'
import { orderSearch, searchFields } from './order-rules'

const orderOf = (orderId: string, companyName: string, comments: string) =>
  ({ orderId, comments, deliveryLocation: { companyName } }) as PharmacyOrder

describe('the search of a tab', () => {
  const fields = [searchFields.orderId, searchFields.company, searchFields.comments]
  const orders = [
    orderOf('PX1', 'ÉCOLE Sainte-Anne', ''),
    orderOf('PX2', 'Oak Clinic', 'Ring at gate B'),
    orderOf('QA', '', ''),
  ]

  it.each([
    ['px', ['PX1', 'PX2']],
    ['école', ['PX1']],
    ['GATE b', ['PX2']],
    // Fields are searched one by one: the end of one and the start of the next do not make a match.
    ['2oak', []],
    ['qa', ['QA']],
    ['', ['PX1', 'PX2', 'QA']],
    ['   ', ['PX1', 'PX2', 'QA']],
  ])('finds %j in %j', (query, found) => {
    const search = orderSearch(fields)
    expect(search(orders, query).map((o) => o.orderId)).toEqual(found)
  })

  it('searches a field changed in place with its new text', () => {
    const search = orderSearch(fields)
    const order = orderOf('PX3', '', 'Leave at the door')
    expect(search([order], 'door')).toEqual([order])
    order.comments = 'Hand to the patient'
    expect([search([order], 'door'), search([order], 'patient')]).toEqual([[], [order]])
  })

  it('searches a list once prepared, and reads again only the orders it follows', () => {
    const search = orderSearch(fields)
    const list = [orderOf('PX3', '', 'Leave at the door'), orderOf('PX4', '', 'Leave at the door')]
    search.prepare(list)
    search.follow('PX3')
    for (const order of list) order.comments = 'Hand to the patient'
    expect([search(list, 'patient'), search(list, 'door')]).toEqual([[list[0]], [list[1]]])
  })
})
