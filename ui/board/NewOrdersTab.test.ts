import { flushPromises } from '@vue/test-utils'
import { describe, expect, it, vi } from 'vitest'
import { reactive } from 'vue'
import type { PharmacyOrder } from '../adapters/plugin'
import { priceSets, servedZip } from '../adapters/testing/board-fixtures'
import type { CourierOrder } from '../courier/courier-order'
import { isValidPhone, validateOrder } from './order-rules'
import { boardView } from './testing/board-view'
import { useNewOrders, type NewOrdersProps } from './use-new-orders'

const view = boardView()
const showBoard = (ids: string[], options: Parameters<typeof view.mount>[2] = {}) =>
  view.mount(
    'PrimeRX',
    ids.map((id) => [id, 0]),
    options,
  )

const row = (id: string) => view.wrapper.find(`tr[data-order="${id}"]`)
const tick = (id: string) => row(id).find('input[type="checkbox"]').setValue(true)
const tabLabels = () => view.wrapper.findAll('[role="tab"]').map((t) => t.text())
// Waits for a booking run to end: labels are made as real PDFs.
async function click(selector: string) {
  await view.wrapper.find(selector).trigger('click')
  await vi.waitFor(() => expect(view.wrapper.find('#createFromSelected').attributes('disabled')).toBeUndefined(), {
    timeout: 15_000,
  })
  await flushPromises()
}
async function edit(id: string, field: string, value: string) {
  if (!view.wrapper.find(`#${field}-${id}`).exists()) await row(id).find('[data-action="edit"]').trigger('click')
  await view.wrapper.find(`#${field}-${id}`).setValue(value)
}

describe('a booking run', { timeout: 30_000 }, () => {
  it('books the first and third of three ticked orders when the second fails, prints their labels and says so', async () => {
    await showBoard(['A', 'B', 'C'], {
      courier: (order) =>
        order.ReferenceNumber === 'REF-B'
          ? { status: 422, body: JSON.stringify({ Message: 'Address not found' }) }
          : undefined,
    })
    for (const id of ['C', 'A', 'B']) await tick(id)
    await click('#createFromSelected')

    expect(view.rig.orderPosts().map((o) => o.ReferenceNumber)).toEqual(['REF-A', 'REF-B', 'REF-C'])
    expect(view.rig.statuses()).toEqual({ A: 1, B: 0, C: 1 })
    expect(view.rig.row('A')).toMatchObject({ tracking_number: 'TRK-1', declared_value: '0' })
    expect(view.rig.printJobs).toEqual([
      { printerName: 'Label_Printer', copies: 1 },
      { printerName: 'Label_Printer', copies: 1 },
    ])
    expect(view.toasts()).toEqual([
      ['success', '2 order(s) created'],
      ['error', 'Order B: Address not found'],
    ])
    expect(tabLabels()).toEqual([
      'New Orders (1)',
      'In Progress Orders (2)',
      'Delivered Orders (0)',
      'Canceled Orders (0)',
    ])
    expect(view.wrapper.findAll('tr[data-order]').map((r) => r.attributes('data-order'))).toEqual(['B'])
  })

  // [the button pressed, focused first as a keyboard user's Enter would be]
  it.each([['tr[data-order="A"] [data-action="create"]'], ['#createFromSelected']])(
    'after a booking from %s the focus is in the search field, ready for the next scan',
    async (button) => {
      await showBoard(['A', 'B'])
      await tick('A')
      ;(view.wrapper.find(button).element as HTMLElement).focus()
      await click(button)
      expect(view.rig.orderPosts().map((o) => o.ReferenceNumber)).toEqual(['REF-A'])
      expect(document.activeElement?.id).toBe('barcode_search')
    },
  )

  it('reports an order outside the area as "Invalid zip" before a missing phone, and books neither', async () => {
    await showBoard(['A', 'B', 'C'])
    for (const id of ['A', 'B', 'C']) await tick(id)
    await edit('A', 'zip', '99999')
    await edit('A', 'phone', ' ')
    await edit('B', 'phone', '')
    await click('#createFromSelected')
    expect(view.toasts()).toEqual([
      ['success', '1 order(s) created'],
      ['error', 'Order A: Invalid zip\nOrder B: Missing phone'],
    ])
    expect(view.rig.orderPosts().map((o) => o.ReferenceNumber)).toEqual(['REF-C'])
  })

  // The page remembers such orders for as long as it runs, so this one has an id of its own.
  it('finishes an order booked with the courier but not recorded on the next press, never booking it again', async () => {
    await showBoard(['U1'])
    vi.spyOn(view.rig.plugin, 'markOrderInProgress').mockRejectedValueOnce('database is locked')
    await click('tr[data-order="U1"] [data-action="create"]')
    expect(view.toasts()).toEqual([['error', 'Order U1: booked as TRK-1 but not saved']])
    expect([view.rig.statuses(), view.rig.printJobs]).toEqual([{ U1: 0 }, []])
    await tick('U1')
    await click('#createFromSelected')
    expect(view.toasts().at(-1)).toEqual(['success', '1 order(s) created'])
    expect(view.rig.orderPosts()).toHaveLength(1)
    expect([view.rig.statuses(), view.rig.row('U1')?.tracking_number, view.rig.printJobs.length]).toEqual([
      { U1: 1 },
      'TRK-1',
      1,
    ])
  })

  it("shows the printer's refusal and keeps the order booked", async () => {
    await showBoard(['A'])
    view.rig.answerPrintsWith({ status: 'error', error: { message: 'Printer not found Label_Printer' } })
    await click('tr[data-order="A"] [data-action="create"]')
    expect(view.toasts()).toEqual([
      [
        'error',
        'Order A: The order is booked at the courier as TRK-1 and recorded; only its label failed: Printer not found Label_Printer',
      ],
      ['success', '1 order(s) created'],
    ])
    expect(view.rig.statuses()).toEqual({ A: 1 })
  })

  it('keeps a reset after sending as a standing attempt, shown on the row, and asks before booking again', async () => {
    const asked = vi.fn(() => false)
    vi.stubGlobal('confirm', asked)
    let reset = true
    await showBoard(['A'], {
      courier: () => (reset ? Promise.reject({ message: 'Connection reset by peer', sent: true }) : undefined),
    })
    await click('tr[data-order="A"] [data-action="create"]')
    expect(view.toasts()).toEqual([
      ['error', expect.stringMatching(/^Order A: .*The order may already exist at the courier/)],
    ])
    expect([view.rig.statuses(), view.rig.printJobs]).toEqual([{ A: 0 }, []])
    expect(row('A').find('[data-testid="standing-attempt"]').text()).toMatch(
      /^may already be booked at the courier \(attempt at \d\d:\d\d\)$/,
    )
    await click('tr[data-order="A"] [data-action="create"]')
    expect(asked).toHaveBeenCalledWith(
      expect.stringMatching(/^The courier may already have this order from \d\d:\d\d\. Book it again\?$/),
    )
    expect(view.rig.orderPosts()).toHaveLength(1)

    reset = false
    asked.mockReturnValue(true)
    await click('tr[data-order="A"] [data-action="create"]')
    expect(view.rig.orderPosts()).toHaveLength(2)
    expect(view.rig.statuses()).toEqual({ A: 1 })
    expect(view.rig.sqlite.select('select * from courier_attempts')).toEqual([])
    vi.unstubAllGlobals()
  })

  it('keeps an order booked without a tracking number In Progress, unprinted and not counted', async () => {
    await showBoard(['A', 'B'], {
      courier: (order) =>
        order.ReferenceNumber === 'REF-A' ? { status: 200, body: JSON.stringify({ ...order, ID: 77 }) } : undefined,
    })
    for (const id of ['A', 'B']) await tick(id)
    await click('#createFromSelected')
    expect(view.toasts()).toEqual([
      ['success', '1 order(s) created'],
      [
        'error',
        expect.stringMatching(/^Order A: The courier booked order 77 but sent no tracking number, so no label/),
      ],
    ])
    expect(view.rig.statuses()).toEqual({ A: 1, B: 1 })
    expect(view.rig.row('A')).toMatchObject({ tracking_number: '' })
    expect(view.rig.printJobs).toHaveLength(1)
    expect(view.rig.sqlite.select('select order_ref, courier_order_id from courier_attempts')).toEqual([
      { order_ref: 'A', courier_order_id: '77' },
    ])
  })

  it('with nothing ticked, only renews the time', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    try {
      vi.setSystemTime(new Date(2026, 2, 7, 9, 0, 1))
      await showBoard(['A'])
      expect(view.wrapper.find('[data-testid="updated-at"]').text()).toBe('03/07/2026 9:00:01 AM')
      vi.setSystemTime(new Date(2026, 2, 7, 16, 5, 9))
      await click('#createFromSelected')
      expect([view.toasts(), view.wrapper.find('[data-testid="updated-at"]').text(), view.rig.orderPosts()]).toEqual([
        [],
        '03/07/2026 4:05:09 PM',
        [],
      ])
    } finally {
      vi.useRealTimers()
    }
  })
})

describe('a run and the orders beside it', () => {
  function tabOver(ids: string[]) {
    const orders = ids.map(
      (orderId) =>
        ({
          orderId,
          declaredValue: '',
          priceSet: { id: '3', text: 'Same Day' },
          deliveryLocation: { postalCode: servedZip, phone: '512-555-0142' },
        }) as PharmacyOrder,
    )
    const props = reactive<NewOrdersProps>({ searchQuery: '', orders, zipCodes: [servedZip], priceSets })
    let release!: () => void
    const posted: string[] = []
    const plugin = {
      updateOrder: async () => true,
      courierOrderOf: async (o: PharmacyOrder) => ({ ReferenceNumber: o.orderId }),
      cancelOrder: async () => true,
      error: { value: null },
      currentPlugin: { value: undefined },
    }
    const courier = {
      createShipmentWithRecord: async (record: CourierOrder) => {
        posted.push(record.ReferenceNumber)
        await new Promise<void>((resolve) => (release = resolve))
        return { status: 'error' as const, error: { status: 422, message: 'refused' } }
      },
    }
    const tab = useNewOrders(props, () => {}, { plugin: plugin as never, courier })
    return { tab, props, posted, release: () => release() }
  }

  it('keeps Cancel off for the orders of a running run and skips an order that left the list', async () => {
    const { tab, props, posted, release } = tabOver(['A', 'B', 'C'])
    const run = tab.createOrders(['A', 'B'])
    await flushPromises()
    expect(props.orders.map((o) => tab.canCancel(o))).toEqual([false, false, true])
    props.orders = props.orders.filter((o) => o.orderId !== 'B')
    release()
    await run
    expect([posted, props.orders.map((o) => tab.canCancel(o))]).toEqual([['A'], [true, true]])
  })

  it('finds an order by the price level chosen in its row after the list was first searched', async () => {
    const { tab, props } = tabOver(['A', 'B'])
    props.searchQuery = 'same'
    expect(tab.filtered.value.map((o) => o.orderId)).toEqual(['A', 'B'])
    await tab.changePriceSet(props.orders[1], '7')
    props.searchQuery = 'next day'
    expect(tab.filtered.value.map((o) => o.orderId)).toEqual(['B'])
  })
})

describe('the editor', () => {
  it.each([
    ['555-123-4567', true],
    ['(555) 123-4567', true],
    ['+1 555.123.4567 x12', true],
    ['5551234567', true],
    ['555-1234', false],
    ['   ', false],
    [undefined, false],
  ])('takes the phone %j as valid: %s', (phone, valid) => {
    expect(isValidPhone(phone)).toBe(valid)
  })

  const base = { addressLine1: '1 Oak', city: 'Austin', state: 'TX', postalCode: '73301', phone: '512-555-0142' }
  it.each([
    [{}, {}],
    [
      { addressLine1: ' ', city: '', state: '' },
      { addressLine1: 'Address is required', city: 'City is required', state: 'State is required' },
    ],
    [{ postalCode: '7330' }, { postalCode: 'Valid 5-digit zip required' }],
    [{ postalCode: '73301-1234' }, { postalCode: 'Valid 5-digit zip required' }],
    [{ phone: '555-1234' }, { phone: 'Valid phone required' }],
    [{ state: 'texas' }, {}],
  ])('checks %j: %j', (changes, errors) => {
    expect(validateOrder({ deliveryLocation: { ...base, ...changes } } as PharmacyOrder)).toEqual(errors)
  })

  it('shows hints before the first Update and field errors after it, then saves a fixed order', async () => {
    await showBoard(['A'])
    await edit('A', 'zip', '7330')
    await edit('A', 'phone', '555-1234')
    const messages = () =>
      view.wrapper.findAll('[data-editor="A"] [role="alert"], [data-editor="A"] p.text-xs').map((m) => m.text())
    expect(messages()).toEqual([
      'Zip Code Outside Of Service Area!',
      'No Phone Number!',
      'Please enter a 5-digit zip code',
      'Please enter in xxx-xxx-xxxx format',
    ])
    await click('#update-A')
    expect(view.toasts()).toEqual([['error', 'Please fix the highlighted fields before saving']])
    expect(messages()).toEqual([
      'Zip Code Outside Of Service Area!',
      'No Phone Number!',
      'Valid 5-digit zip required',
      'Valid phone required',
    ])
    await edit('A', 'zip', '73301')
    await edit('A', 'phone', '512-555-0199')
    await edit('A', 'declaredValue', '')
    await click('#update-A')
    expect(view.toasts().at(-1)).toEqual(['success', 'Updated'])
    expect(view.rig.row('A')).toMatchObject({ delivery_location_phone: '512-555-0199', declared_value: '', status: 0 })
  })

  it('saves an order outside the area with a warning, and says why a save failed', async () => {
    await showBoard(['A'])
    await edit('A', 'zip', '99999')
    await click('#update-A')
    expect(view.toasts()).toEqual([['warning', 'Saved, but zip is outside the service area']])
    expect(row('A').attributes('data-attention')).toBeDefined()
    view.rig.sqlite.execute("DELETE FROM prime WHERE order_id = 'A'")
    await click('#update-A')
    expect(view.toasts().at(-1)).toEqual(['error', 'Order A was not saved: Update failed: no order found with id A'])
  })
})

describe('ticking and cancelling', () => {
  it('ticks every shown bookable order from the header, leaving those without a phone', async () => {
    await showBoard(['A', 'B', 'C'])
    await edit('B', 'phone', '')
    await view.wrapper.find('#selectAll').setValue(true)
    const ticked = () =>
      view.wrapper.findAll('tbody input[type="checkbox"]').map((b) => (b.element as HTMLInputElement).checked)
    expect([ticked(), (view.wrapper.find('#selectAll').element as HTMLInputElement).checked]).toEqual([
      [true, false, true],
      false,
    ])
    await view.wrapper.find('#selectAll').setValue(true)
    expect(ticked()).toEqual([true, false, true])
    await tick('B')
    expect((view.wrapper.find('#selectAll').element as HTMLInputElement).checked).toBe(true)
    await view.wrapper.find('#selectAll').setValue(false)
    expect(ticked()).toEqual([false, false, false])
  })

  it('cancels an order onto the Canceled tab, and says so when it cannot', async () => {
    await showBoard(['A', 'B'])
    await click('tr[data-order="A"] [data-action="cancel"]')
    expect(view.toasts()).toEqual([['success', 'Order number A successfully cancelled']])
    expect([view.rig.statuses(), tabLabels()[3]]).toEqual([{ A: -1, B: 0 }, 'Canceled Orders (1)'])
    view.rig.sqlite.execute('DROP TABLE prime')
    await click('tr[data-order="B"] [data-action="cancel"]')
    expect(view.toasts().at(-1)).toEqual([
      'error',
      expect.stringMatching(/^Order B was not cancelled: database error: no such table/),
    ])
  })

  it('filters by the search text taken literally', async () => {
    await showBoard(['A', 'B'])
    view.rig.sqlite.execute("UPDATE prime SET comments = 'Call (front) [desk]' WHERE order_id = 'B'")
    const wrapper = await view.remount()
    await wrapper.find('#barcode_search').setValue('(front) [')
    expect(wrapper.findAll('tr[data-order]').map((r) => r.attributes('data-order'))).toEqual(['B'])
    await wrapper.find('#barcode_search').setValue('nothing like it')
    expect(wrapper.text()).toContain('No new orders')
    expect(tabLabels()[0]).toBe('New Orders (2)')
  })

  it('finds an order by what the editor changed after the list was first searched', async () => {
    await showBoard(['A', 'B'])
    const search = (text: string) => view.wrapper.find('#barcode_search').setValue(text)
    await search('b')
    await search('')
    await edit('A', 'comments', 'Ring the bell')
    await search('bell')
    expect(view.wrapper.findAll('tr[data-order]').map((r) => r.attributes('data-order'))).toEqual(['A'])
  })
})
