import { flushPromises } from '@vue/test-utils'
import { describe, expect, it, vi } from 'vitest'
import type { BoardSystem } from '../adapters/testing/board-fixtures'
import { AppSettings } from '../settings/app-settings'
import { boardView, type SeededRow } from './testing/board-view'
import { pageSize } from './use-render-window'

const view = boardView()
async function showTab(tab: string, rows: SeededRow[], system: BoardSystem = 'PrimeRX', commands = {}) {
  const wrapper = await view.mount(system, rows, { commands })
  await wrapper.find(`#tab-${tab}`).trigger('click')
  await flushPromises()
}
const shownIds = () => view.wrapper.findAll('tr[data-order]').map((r) => r.attributes('data-order'))
const search = (text: string) => view.wrapper.find('#barcode_search').setValue(text)

describe('what each tab shows and finds', () => {
  it.each([
    ['inProgressOrders', 'In Progress Orders', { tracking_number: 'TRK-FIND' }, 'trk-find', 1],
    ['deliveredOrders', 'Delivered Orders', { delivery_date: '2026-12-05 14:00' }, '12-05 14', 2],
    ['canceledOrders', 'Canceled Orders', { created_date: '2026-11-30 08:15' }, '11-30 08', -1],
  ] as const)('%s finds an order by its own date or tracking text', async (tab, title, columns, text, status) => {
    await showTab(tab, [
      ['A', status, columns],
      ['B', status],
    ])
    expect(view.wrapper.find('h2.text-xl').text()).toBe(title)
    expect(shownIds()).toEqual(['A', 'B'])
    await search(text)
    expect(shownIds()).toEqual(['A'])
    await search('no such order')
    expect(view.wrapper.find('tbody').text()).toMatch(/^No (in-progress|delivered|canceled) orders$/)
  })

  it('draws a long list a page at a time, and from the top again for a new search', async () => {
    await showTab(
      'canceledOrders',
      Array.from({ length: pageSize + 5 }, (_, i): SeededRow => [`X${100 + i}`, -1]),
    )
    const more = () => view.wrapper.find('[data-testid="show-more"]')
    expect([shownIds().length, more().text()]).toEqual([pageSize, 'Show more (5 not shown)'])
    await more().trigger('click')
    expect([shownIds().length, more().exists()]).toEqual([pageSize + 5, false])
    await search('X1')
    expect(shownIds().length).toBe(pageSize)
  })

  it('shows the contact where the company is empty', async () => {
    await showTab('inProgressOrders', [
      ['A', 1, { delivery_location_company_name: 'Care Home' }],
      ['B', 1],
    ])
    expect(view.wrapper.findAll('tbody tr').map((r) => r.findAll('td')[1].text())).toEqual(['Care Home', 'Patient B'])
  })

  it('keeps each tab as it was when switching back', async () => {
    await showTab('newOrders', [['A', 0]])
    await view.wrapper.find('tr[data-order="A"] [data-action="edit"]').trigger('click')
    for (const tab of ['deliveredOrders', 'newOrders']) {
      await view.wrapper.find(`#tab-${tab}`).trigger('click')
      await flushPromises()
    }
    expect(view.wrapper.find('[data-editor="A"]').exists()).toBe(true)
  })
})

describe('labels of orders in progress', { timeout: 30_000 }, () => {
  it('reprints one copy on the chosen printer, downloads on the PDF printer, and shows a refusal', async () => {
    await showTab('inProgressOrders', [['A', 1, { tracking_number: 'TRK-A' }]])
    const press = async (action: string) => {
      await view.wrapper.find(`[data-action="${action}"]`).trigger('click')
      await vi.waitFor(() => expect(view.rig.printJobs.length).toBeGreaterThan(0), { timeout: 15_000 })
      await flushPromises()
      return view.rig.printJobs.splice(0)
    }
    expect(await press('reprint')).toEqual([{ printerName: 'Label_Printer', copies: 1 }])
    expect(await press('download')).toEqual([{ printerName: 'Microsoft Print to PDF', copies: 1 }])
    view.rig.answerPrintsWith({ status: 'error', error: { message: 'Printer not found Label_Printer' } })
    await press('reprint')
    expect(view.toasts()).toEqual([['error', 'Printer not found Label_Printer']])
  })

  it('offers no label for an order the courier booked without a tracking number', async () => {
    await showTab('inProgressOrders', [
      ['A', 1, { tracking_number: '' }],
      ['B', 1, { tracking_number: 'TRK-B' }],
    ])
    const row = (id: string) => view.wrapper.find(`tr[data-order="${id}"]`)
    const printable = (id: string) =>
      ['download', 'reprint'].map((a) => row(id).find(`[data-action="${a}"]`).attributes('disabled') === undefined)
    expect(row('A').findAll('td')[2].text()).toBe('booked without a tracking number')
    expect([printable('A'), printable('B')]).toEqual([
      [false, false],
      [true, true],
    ])
  })
})

describe('sync', () => {
  it('polls through the backend, its button off while it runs, and the delivered order arrives by event', async () => {
    let finish!: () => void
    await showTab('deliveredOrders', [['P1', 1]], 'PrimeRX', {
      sync_prime_orders: () =>
        new Promise((resolve) => {
          finish = () => {
            view.rig.sqlite.execute("UPDATE prime SET status = 2, delivery_date = '2026-12-05' WHERE order_id = 'P1'")
            ;(window as unknown as { __veEmit: (e: string, p: unknown) => void }).__veEmit('prime-orders-delivered', {
              orders: [{ orderId: 'P1', trackingNumber: 'TRK-P1', deliveryDate: '2026-12-05' }],
            })
            resolve(null)
          }
        }),
    })
    await view.wrapper.find('#syncOrders').trigger('click')
    expect([view.wrapper.find('#syncOrders').attributes('disabled'), view.toasts()]).toEqual([
      '',
      [['info', 'Starting to sync data...']],
    ])
    finish()
    await flushPromises()
    expect([view.wrapper.find('#syncOrders').attributes('disabled'), shownIds(), view.toasts()]).toEqual([
      undefined,
      ['P1'],
      [['info', 'Starting to sync data...']],
    ])
    expect(view.wrapper.findAll('[role="tab"]').map((t) => t.text())).toEqual([
      'New Orders (0)',
      'In Progress Orders (0)',
      'Delivered Orders (1)',
      'Canceled Orders (0)',
    ])
  })

  it.each<[string, () => unknown, Array<[string, string]>]>([
    [
      'a rejected poll',
      () => Promise.reject('Settings not configured'),
      [
        ['info', 'Starting to sync data...'],
        ['error', 'Sync failed: Settings not configured'],
      ],
    ],
    [
      'no courier in the settings',
      () => null,
      [['error', 'Sync failed: no courier is configured. Enter the courier address and key in the settings.']],
    ],
  ])('says so after %s', async (label, sync, said) => {
    await showTab('deliveredOrders', [], 'ComputerRX', { sync_computer_orders: sync })
    if (label.startsWith('no courier')) AppSettings.current.courier.apiKey = ''
    await view.wrapper.find('#syncOrders').trigger('click')
    await flushPromises()
    expect(view.toasts()).toEqual(said)
    expect(view.rig.shell.commandsCalled('sync_computer_orders')).toHaveLength(label.startsWith('no courier') ? 0 : 1)
  })
})

describe('clear', () => {
  it.each<[string, () => unknown, Array<[string, string]>, string[]]>([
    ['a cleared table', () => null, [['success', 'Canceled orders cleared']], []],
    [
      'a refused clear',
      () => Promise.reject('database is locked'),
      [['error', 'Failed to clear orders']],
      ['X1', 'X2'],
    ],
  ])('empties the tab only after %s', async (_, clear, said, left) => {
    await showTab(
      'canceledOrders',
      [
        ['X1', -1],
        ['X2', -1],
      ],
      'ComputerRX',
      { clear_canceled_computer_orders: clear },
    )
    await search('X1')
    await view.wrapper.find('#clearCanceled').trigger('click')
    await flushPromises()
    await search('')
    expect([view.toasts(), shownIds()]).toEqual([said, left])
  })
})
