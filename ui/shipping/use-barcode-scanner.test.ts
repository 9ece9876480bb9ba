import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h } from 'vue'
import { useBarcodeScanner } from './use-barcode-scanner'

// [milliseconds after the previous key, key]; the first gap counts from the start.
type Press = [number, string]

const burst = (text: string, gap = 10): Press[] => [...text].map((c) => [gap, c])

let scans: string[]
let owner: ReturnType<typeof mount>
let defaultsPrevented: string[]

function disableOnEnter(event: KeyboardEvent) {
  if (event.key !== 'Enter') return
  const field = event.target as HTMLInputElement
  field.disabled = true
  field.blur()
}

beforeEach(() => {
  vi.useFakeTimers({ now: 1_000_000 })
  scans = []
  defaultsPrevented = []
  owner = mount(
    defineComponent({
      setup: () => (
        useBarcodeScanner({ onScan: (text) => scans.push(text) }),
        () =>
          h('div', [
            h('input', { id: 'search' }),
            // Like the search field, whose Enter disables it while the search runs.
            h('input', { id: 'disabling', onKeydown: disableOnEnter }),
            h('textarea', { id: 'notes' }),
            h('input', { id: 'signature', type: 'checkbox' }),
            h('button', { id: 'create' }),
          ])
      ),
    }),
    {
      attachTo: document.body,
    },
  )
})

afterEach(() => {
  owner.unmount()
  vi.useRealTimers()
})

async function press(presses: Press[]) {
  for (const [gap, key] of presses) {
    await vi.advanceTimersByTimeAsync(gap)
    const event = new KeyboardEvent('keydown', { key, cancelable: true, bubbles: true })
    document.activeElement!.dispatchEvent(event)
    if (event.defaultPrevented) defaultsPrevented.push(key)
  }
  await vi.advanceTimersByTimeAsync(1000)
}

describe('useBarcodeScanner', () => {
  it.each<[string, Press[], string[]]>([
    ['six characters 10 ms apart', burst('A1B2C3'), ['A1B2C3']],
    ['five characters only', burst('A1B2C'), []],
    ['a 60 ms gap after the third of eight', [...burst('ABC'), [60, 'D'], ...burst('EFGH')], []],
    ['a 60 ms gap after the second of nine', [...burst('AB'), [60, 'C'], ...burst('DEFGHI')], ['CDEFGHI']],
    ['typing at 80 ms a key', burst('ABCDEFGH', 80), []],
    ['a gap of exactly 50 ms inside the burst', [...burst('ABC'), [50, 'D'], ...burst('EF')], ['ABCDEF']],
    ['Enter after the code', [...burst('A1B2C3'), [10, 'Enter']], ['A1B2C3']],
    [
      'Shift presses of capitals inside the burst',
      [[10, 'Shift'], [10, 'A'], [10, 'Shift'], [10, 'B'], ...burst('1234')],
      ['AB1234'],
    ],
    ['a Tab inside the code', [...burst('ABC'), [10, 'Tab'], ...burst('DEF')], ['ABC\tDEF']],
    ['a key 70 ms after a long burst', [...burst('A1B2C3D4'), [70, 'Shift']], []],
    ['a key 100 ms after a burst', [...burst('A1B2C3'), [100, 'x']], ['A1B2C3']],
    ['two scans one after the other', [...burst('AAAAAA'), [300, 'B'], ...burst('BBBBB')], ['AAAAAA', 'BBBBBB']],
  ])('%s', async (_, presses, expected) => {
    await press(presses)
    expect(scans).toEqual(expected)
  })

  // [focused element, presses, scans reported, whether the Enter's own action was stopped]
  it.each<[string, Press[], string[], boolean]>([
    ['nothing', [...burst('A1B2C3'), [10, 'Enter']], ['A1B2C3'], true],
    ['search', [...burst('A1B2C3'), [10, 'Enter']], [], false],
    ['disabling', [...burst('A1B2C3'), [10, 'Enter']], [], false],
    ['notes', [...burst('A1B2C3'), [10, 'Enter']], [], false],
    ['signature', [...burst('A1B2C3'), [10, 'Enter']], ['A1B2C3'], true],
    ['create', [...burst('A1B2C3'), [10, 'Enter']], ['A1B2C3'], true],
    ['create', [...burst('ABCDEFGH', 80), [10, 'Enter']], [], false],
  ])('a burst with the focus on %s: one action, the field’s or the scan’s', async (id, presses, expected, stopped) => {
    if (id !== 'nothing') (document.getElementById(id) as HTMLElement).focus()
    await press(presses)
    expect(scans).toEqual(expected)
    expect(defaultsPrevented.includes('Enter')).toBe(stopped)
  })

  it('keeps the focus on a Tab inside a burst, and leaves a Tab on its own alone', async () => {
    await press([[10, 'Tab'], ...burst('ABC'), [10, 'Tab'], ...burst('DEF'), [200, 'Tab']])
    expect(defaultsPrevented).toEqual(['Tab'])
  })

  it('reports once, from the quiet time after the last character', async () => {
    for (const [, key] of burst('A1B2C3'))
      owner.element.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }))
    await vi.advanceTimersByTimeAsync(99)
    expect(scans).toEqual([])
    await vi.advanceTimersByTimeAsync(1)
    expect(scans).toEqual(['A1B2C3'])
  })

  it('stops listening when its owner is removed, dropping a scan under way', async () => {
    for (const key of 'A1B2C3') document.body.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }))
    owner.unmount()
    await vi.advanceTimersByTimeAsync(500)
    for (const key of 'D4E5F6') document.body.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }))
    await vi.advanceTimersByTimeAsync(500)
    expect(scans).toEqual([])
    owner = mount(defineComponent({ render: () => h('div') }))
  })
})
