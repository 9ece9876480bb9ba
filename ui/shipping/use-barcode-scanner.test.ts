import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h } from 'vue'
import { focusTakesText, useBarcodeScanner } from './use-barcode-scanner'
import { keyEvent } from './testing/key-event'

// [milliseconds after the previous key, key]; the first gap counts from the start.
// The gap is both between the presses and between their handling.
type Press = [number, string]
// Keys pressed while the page could not take them, handled in a rush afterwards:
// the page busy for `heldFor` ms (its timers run late, the overdue one before the
// keys when `timerFirst`), or the page idle while the keys were held before it.
// `handedOnEvery`: the held keys then reach the page that many ms apart, not at once.
type Held = { heldFor: number; pageBusy: boolean; timerFirst?: boolean; handedOnEvery?: number; keys: Press[] }
type Step = Press | Held

const burst = (text: string, gap = 10): Press[] => [...text].map((c) => [gap, c])
// A person's typing, 124 to 199 ms a key.
const typed = (text: string): Press[] => [...text].map((c, i) => [124 + ((i * 37) % 76), c])

let scans: string[]
let owner: ReturnType<typeof mount>
let defaultsPrevented: string[]
let releasesPrevented: string[]
// The keys' own time stamps, on the page's clock as a browser's are.
let pressedAt: number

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
  releasesPrevented = []
  pressedAt = Date.now()
  owner = mount(
    defineComponent({
      setup: () => (
        useBarcodeScanner({ onScan: (text) => scans.push(text), now: () => Date.now() }),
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

function dispatch(type: 'keydown' | 'keyup', key: string, stamp: number) {
  const event = new KeyboardEvent(type, { key, cancelable: true, bubbles: true })
  Object.defineProperty(event, 'timeStamp', { value: stamp })
  document.activeElement!.dispatchEvent(event)
  return event.defaultPrevented
}

// What a browser does with a character key the page let through to a text field.
function typeIntoFocus(key: string) {
  const field = document.activeElement
  const text = key === 'Enter' && field instanceof HTMLTextAreaElement ? '\n' : key
  if (text.length !== 1 || !focusTakesText()) return
  if (!(field instanceof HTMLInputElement || field instanceof HTMLTextAreaElement)) return
  field.setRangeText(text, field.selectionStart!, field.selectionEnd!, 'end')
  field.dispatchEvent(new Event('input', { bubbles: true }))
}

function pressKey([gap, key]: Press) {
  pressedAt += gap
  if (dispatch('keydown', key, pressedAt)) defaultsPrevented.push(key)
  else typeIntoFocus(key)
  if (dispatch('keyup', key, pressedAt + 1)) releasesPrevented.push(key)
}

async function press(steps: Step[]) {
  for (const step of steps) {
    if (Array.isArray(step)) {
      await vi.advanceTimersByTimeAsync(Math.max(0, step[0]))
      pressKey(step)
      continue
    }
    // A busy page: its clock moves on, and nothing of it runs meanwhile.
    if (step.pageBusy) vi.setSystemTime(Date.now() + step.heldFor)
    else await vi.advanceTimersByTimeAsync(step.heldFor)
    if (step.timerFirst) await vi.runOnlyPendingTimersAsync()
    for (const key of step.keys) {
      pressKey(key)
      if (step.handedOnEvery) await vi.advanceTimersByTimeAsync(step.handedOnEvery)
    }
  }
  await vi.advanceTimersByTimeAsync(1000)
}

const SCAN = 'RX5512|Mara Quill|42 Birch Lane|TX 73301'
// The scan's keys 2 ms apart, the page busy for 300 ms after its first `before` keys.
const stalled = (before: number, timerFirst = false): Step[] => {
  const keys: Press[] = [...burst(SCAN, 2), [2, 'Enter']]
  return [...keys.slice(0, before), { heldFor: 300, pageBusy: true, timerFirst, keys: keys.slice(before) }]
}

// A code's tail held back for 150 ms before an idle page.
const HELD_TAIL: Step[] = [...burst('5F6G7', 2), { heldFor: 150, pageBusy: false, keys: burst('H8I9', 2) }]

describe('useBarcodeScanner', () => {
  it.each<[string, Press[], string[]]>([
    ['six characters 10 ms apart', burst('A1B2C3'), ['A1B2C3']],
    ['five characters only', burst('A1B2C'), []],
    // A busy machine stamps a scanner's keys further apart now and then.
    ['a 60 ms gap after the third of eight', [...burst('ABC'), [60, 'D'], ...burst('EFGH')], ['ABCDEFGH']],
    ['a 90 ms gap after the first of seven', [[10, 'A'], [90, 'B'], ...burst('CDEFG')], ['ABCDEFG']],
    [
      'a gap past the quiet time after the third of eight: two bursts, each too short',
      [...burst('ABC'), [101, 'D'], ...burst('EFGH')],
      [],
    ],
    [
      'a 300 ms gap inside a code, from a scanner that ended its last one with Enter',
      [...burst('A1B2C3'), [10, 'Enter'], [600, 'D'], ...burst('4E5'), [300, 'F'], ...burst('6G7'), [10, 'Enter']],
      ['A1B2C3', 'D4E5F6G7'],
    ],
    ['typing at 60 to 90 ms a key', [...'ABCDEFGH'].map((c, i): Press => [60 + (i % 4) * 10, c]), []],
    ['typing at 80 ms a key', burst('ABCDEFGH', 80), []],
    ['a gap of exactly 50 ms inside the burst', [...burst('ABC'), [50, 'D'], ...burst('EF')], ['ABCDEF']],
    ['Enter after the code', [...burst('A1B2C3'), [10, 'Enter']], ['A1B2C3']],
    [
      'Shift presses of capitals inside the burst',
      [[10, 'Shift'], [10, 'A'], [10, 'Shift'], [10, 'B'], ...burst('1234')],
      ['AB1234'],
    ],
    ['a Tab inside the code', [...burst('ABC'), [10, 'Tab'], ...burst('DEF')], ['ABC\tDEF']],
    ['a key 70 ms after a long burst', [...burst('A1B2C3D4'), [70, 'Shift']], ['A1B2C3D4']],
    ['a key 100 ms after a burst', [...burst('A1B2C3'), [100, 'x']], ['A1B2C3']],
    ['two scans one after the other', [...burst('AAAAAA'), [300, 'B'], ...burst('BBBBB')], ['AAAAAA', 'BBBBBB']],
    // Key stamps converted from another clock jitter by a millisecond or two.
    [
      'a letter stamped 2 ms before the key before it',
      [[2, 'R'], [-2, 'X'], ...burst('5512|Mara', 2)],
      ['RX5512|Mara'],
    ],
    [
      'a Space stamped 3 ms back, then a Shift 1 ms back',
      [...burst('RX5512|Mara', 2), [-3, ' '], [-1, 'Shift'], ...burst('Quill', 2)],
      ['RX5512|Mara Quill'],
    ],
    // A person's last key comes too soon before a scan to tell by the gap alone.
    ['typing, then a scan 60 ms later', [...typed('Quinn'), [60, 'R'], ...burst('X5512|Mara', 2)], ['RX5512|Mara']],
    [
      'typing, then a scan 100 ms later',
      [...typed('Quinn'), [100, 'Shift'], ...burst('RX5512|Mara', 2)],
      ['RX5512|Mara'],
    ],
    [
      'typing at 60 to 90 ms a key, then a scan 80 ms later',
      [...'ABCD'].map((c, i): Press => [60 + i * 10, c]).concat([[80, 'R'], ...burst('X5512|Mara', 2)]),
      ['RX5512|Mara'],
    ],
    // A busy X server holds the rest of a code back after its first two keys.
    [
      'a 150 ms pause after the first two keys',
      [[2, 'Shift'], [2, 'R'], [150, 'Shift'], ...burst('XF35|Mara', 2)],
      ['RXF35|Mara'],
    ],
    [
      'a 600 ms pause after the first two keys of a code after one ended with Enter',
      [...burst('A1B2C3', 2), [2, 'Enter'], [900, 'R'], [2, 'X'], [600, 'F'], ...burst('35|Mara', 2), [2, 'Enter']],
      ['A1B2C3', 'RXF35|Mara'],
    ],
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

  // [presses into the search field, its text before them, the text it holds after]
  it.each<[string, Press[], string, string]>([
    ['typing alone', typed('Quinn'), '', 'Quinn'],
    ['typing, then a scan 60 ms later', [...typed('Quinn'), [60, 'R'], ...burst('X5512|Mara', 2)], '', 'RX5512|Mara'],
    [
      'typing, then a scan 280 ms later, with Shift',
      [...typed('Quinn'), [280, 'Shift'], ...burst('RX5512|Mara', 2)],
      '',
      'RX5512|Mara',
    ],
    [
      'typing over a selected search, then a scan 100 ms later',
      [...typed('Quinn'), [100, 'R'], ...burst('X5512|Mara', 2), [2, 'Enter']],
      'RX4410|Ada Lane',
      'RX5512|Mara',
    ],
    [
      'a scan after two keys and a 150 ms pause, after typing',
      [...typed('Quinn'), [100, 'R'], [2, 'X'], [150, 'F'], ...burst('35|Mara', 2)],
      '',
      'RXF35|Mara',
    ],
  ])('into the search field, %s: the scan replaces the typing', async (_, presses, before, after) => {
    const field = document.getElementById('search') as HTMLInputElement
    field.value = before
    field.focus()
    field.select()
    await press(presses)
    expect(field.value).toBe(after)
    expect(scans).toEqual([])
    expect(defaultsPrevented).toEqual([])
  })

  // [what a person typed and scanned into the notes, what they hold after]
  it.each<[string, Press[], string]>([
    ['typing, then a scan', [...typed('Quinn'), [100, 'R'], ...burst('X5512', 2)], 'Leave at the door. RX5512'],
    [
      'two scans 300 ms apart',
      [...burst('RX5512', 2), [2, 'Enter'], [300, 'R'], ...burst('X7700', 2)],
      'Leave at the door. RX5512\nRX7700',
    ],
  ])('keeps what a field held before %s', async (_, presses, after) => {
    const notes = document.getElementById('notes') as HTMLTextAreaElement
    notes.value = 'Leave at the door. '
    notes.focus()
    notes.setSelectionRange(notes.value.length, notes.value.length)
    await press(presses)
    expect(notes.value).toBe(after)
  })

  it('keeps the focus on a Tab inside a burst, and leaves a Tab on its own alone', async () => {
    await press([[10, 'Tab'], ...burst('ABC'), [10, 'Tab'], ...burst('DEF'), [600, 'Tab']])
    expect(defaultsPrevented.filter((key) => key === 'Tab')).toEqual(['Tab'])
  })

  // With the focus on a button, as after a click on Create Shipment.
  it.each<[string, Step[], string[]]>([
    ['quiet', [...burst(SCAN, 2), [2, 'Enter']], [SCAN]],
    ['the page busy for 300 ms in the middle', stalled(12), [SCAN]],
    ['the page busy in the middle, its late timer run before the waiting keys', stalled(12, true), [SCAN]],
    ['the page busy before the last four keys', stalled(SCAN.length - 3), [SCAN]],
    ['the page busy before the last four keys, its late timer first', stalled(SCAN.length - 3, true), [SCAN]],
    [
      'a 54 ms hiccup',
      [...burst('RX5512|Ma', 2), { heldFor: 54, pageBusy: true, keys: burst('ra Quill', 2) }, [2, 'Enter']],
      ['RX5512|Mara Quill'],
    ],
    [
      'the page busy for 300 ms, then its waiting keys handed on 150 ms apart',
      [
        ...burst(SCAN, 2).slice(0, 12),
        { heldFor: 300, pageBusy: true, handedOnEvery: 150, keys: [...burst(SCAN, 2).slice(12), [2, 'Enter']] },
      ],
      [SCAN],
    ],
    [
      'the page busy after the last key: the late timer looks again, then reports',
      [...burst('A1B2C3'), { heldFor: 300, pageBusy: true, timerFirst: true, keys: [] }],
      ['A1B2C3'],
    ],
    [
      'keys held back past the quiet time from an idle page: their tail is no scan of its own',
      [...burst('A1B2C3D4', 2), { heldFor: 150, pageBusy: false, keys: burst('E5F6G7H8', 2) }],
      ['A1B2C3D4'],
    ],
    [
      'a letter stamped 2 ms before the key before it',
      [[2, 'R'], [-2, 'X'], ...burst(SCAN.slice(2), 2), [2, 'Enter']],
      [SCAN],
    ],
    [
      'a Space stamped 3 ms before the key before it',
      [...burst('RX5512|Mara', 2), [-3, ' '], ...burst('Quill|42 Birch Lane|TX 73301', 2), [2, 'Enter']],
      [SCAN],
    ],
    ['its Enter stamped 1 ms before its last key', [...burst(SCAN, 2), [-1, 'Enter']], [SCAN]],
  ])('a scan is one scan, its keys kept from the button: %s', async (_, steps, expected) => {
    ;(document.getElementById('create') as HTMLElement).focus()
    await press(steps)
    expect(scans).toEqual(expected)
    const keys = steps.flatMap((step) => (Array.isArray(step) ? [step] : step.keys)).map(([, key]) => key)
    // All but the first, which cannot be told from a person's key yet.
    expect(defaultsPrevented).toEqual(keys.slice(1))
    expect(releasesPrevented).toEqual(keys.slice(1))
  })

  // A machine too busy to take a scanner's keys in time stamps some of them late,
  // past the longest gap: they start a run of their own, yet are still the scan's.
  it.each<[string, Press[]]>([
    ['its Enter 80 ms late', [...burst('B-0012', 2), [80, 'Enter']]],
    ['its last key and Enter 120 ms late', [...burst('B-001', 2), [120, '2'], [2, 'Enter']]],
    ['a Space 300 ms late', [...burst('RX5512|Mara', 2), [300, ' '], ...burst('Quill', 2), [2, 'Enter']]],
    [
      'a Space 150 ms late after its first two keys',
      [[2, 'R'], [2, 'X'], [150, ' '], ...burst('5512', 2), [2, 'Enter']],
    ],
  ])('keys of a scan stamped late still keep off a focused button: %s', async (_, presses) => {
    ;(document.getElementById('create') as HTMLElement).focus()
    await press(presses)
    const keys = presses.map(([, key]) => key)
    expect(defaultsPrevented).toEqual(keys.slice(1))
    expect(releasesPrevented).toEqual(keys.slice(1))
  })

  // A busy machine can hand a scan's keys on further apart than the quiet time, even
  // with the page idle. A scanner that ends its codes with Enter is waited for.
  it.each<[string, Step[], string[]]>([
    ['without an Enter after its codes', [...burst('A1B2C3D4', 2), [600, 'E'], ...HELD_TAIL], ['A1B2C3D4', 'E5F6G7']],
    [
      'after a code it ended with Enter',
      [...burst('A1B2C3D4', 2), [2, 'Enter'], [600, 'E'], ...HELD_TAIL, [2, 'Enter']],
      ['A1B2C3D4', 'E5F6G7H8I9'],
    ],
    [
      'after a code it ended with Enter, then a code without one',
      [...burst('A1B2C3D4', 2), [2, 'Enter'], [600, 'E'], ...burst('5F6G7H8I9', 2)],
      ['A1B2C3D4', 'E5F6G7H8I9'],
    ],
  ])('keys handed on late from an idle page, from a scanner %s', async (_, steps, expected) => {
    await press(steps)
    expect(scans).toEqual(expected)
  })

  it.each<[string, Press[]]>([
    ['a Space', [[10, ' ']]],
    ['an Enter', [[10, 'Enter']]],
    ['typing at 80 ms a key, then Enter', [...burst('ABCDEFGH', 80), [80, 'Enter']]],
    ['a Space 600 ms after a scan', [...burst('A1B2C3', 2), [2, 'Enter'], [600, ' ']]],
    ['an Enter stamped on another clock, before the scan', [...burst('A1B2C3', 2), [-5000, 'Enter']]],
  ])('%s from a person still presses a focused button', async (_, presses) => {
    ;(document.getElementById('create') as HTMLElement).focus()
    await press(presses)
    const [, last] = presses.at(-1)!
    expect(defaultsPrevented).not.toContain(last)
    expect(releasesPrevented).not.toContain(last)
  })

  it('reports once, from the quiet time after the last character', async () => {
    for (const [, key] of burst('A1B2C3')) owner.element.dispatchEvent(keyEvent('keydown', key, { bubbles: true }))
    await vi.advanceTimersByTimeAsync(99)
    expect(scans).toEqual([])
    await vi.advanceTimersByTimeAsync(1)
    expect(scans).toEqual(['A1B2C3'])
  })

  it('stops listening when its owner is removed, dropping a scan under way', async () => {
    for (const key of 'A1B2C3') document.body.dispatchEvent(keyEvent('keydown', key, { bubbles: true }))
    owner.unmount()
    await vi.advanceTimersByTimeAsync(500)
    for (const key of 'D4E5F6') document.body.dispatchEvent(keyEvent('keydown', key, { bubbles: true }))
    await vi.advanceTimersByTimeAsync(500)
    expect(scans).toEqual([])
    owner = mount(defineComponent({ render: () => h('div') }))
  })
})
