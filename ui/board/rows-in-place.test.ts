import { flushPromises } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import { boardView } from './testing/board-view'

// A search that brings other orders up puts them into rows already drawn: nothing
// focused or opened for one order may pass on.
const view = boardView()
const search = async (text: string) => {
  await view.wrapper.find('#barcode_search').setValue(text)
  await flushPromises()
}
const firstRow = () => view.wrapper.find('tr[data-order]')

describe('a row that comes to show another order', () => {
  it.each([
    ['newOrders', 0, 'create'],
    ['inProgressOrders', 1, 'reprint'],
  ] as const)('on %s, lets go of a button focused for the order before', async (tab, status, action) => {
    const tracked = (id: string) => ({ tracking_number: `TRK-${id}` })
    const wrapper = await view.mount('PrimeRX', [
      ['K1', status, tracked('K1')],
      ['K2', status, tracked('K2')],
      ['K3', status, tracked('K3')],
    ])
    await wrapper.find(`#tab-${tab}`).trigger('click')
    await flushPromises()
    const button = wrapper.find(`tr[data-order="K1"] [data-action="${action}"]`).element as HTMLElement
    button.focus()
    await search('k1')
    expect(document.activeElement).toBe(button)

    await search('k3')
    expect(firstRow().attributes('data-order')).toBe('K3')
    expect(firstRow().find(`[data-action="${action}"]`).element).toBe(button)
    expect(document.activeElement).not.toBe(button)
  })

  it('closes the price select opened for the order before', async () => {
    const wrapper = await view.mount('PrimeRX', [
      ['K1', 0],
      ['K2', 0],
      ['K3', 0],
    ])
    const listed = () => document.querySelectorAll('[role="option"]').length
    await search('k1')
    await wrapper.find('#price-K1').trigger('click')
    await flushPromises()
    expect(listed()).toBeGreaterThan(0)

    await search('k3')
    expect([listed(), wrapper.find('#price-K3').attributes('aria-expanded')]).toEqual([0, 'false'])
  })

  it('leaves an open editor with its own order, the field being typed in still focused', async () => {
    const wrapper = await view.mount('PrimeRX', [
      ['K1', 0],
      ['K2', 0],
      ['K3', 0],
    ])
    await wrapper.find('tr[data-order="K3"] [data-action="edit"]').trigger('click')
    const field = document.getElementById('address-K3')!
    field.focus()

    await search('k3')
    expect(firstRow().attributes('data-order')).toBe('K3')
    expect(document.getElementById('address-K3')).toBe(field)
    expect(document.activeElement).toBe(field)
  })
})
