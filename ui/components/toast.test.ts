import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { recordToasts } from '../shell/testing/toasts'
import { toast } from './toast'
import Toaster from './Toaster.vue'

afterEach(() => vi.restoreAllMocks())

const refusal = `Failed to create in courier order: ${'Field is invalid. '.repeat(5600)}`
const lines = (n: number) => Array.from({ length: n }, (_, i) => `Order ${i + 1}: refused`).join('\n')

describe('toast', () => {
  // [case, kind, message, description, console method that gets the whole text]
  it.each<
    [string, 'error' | 'warning' | 'info' | 'success', string, string | undefined, 'error' | 'warn' | 'info' | null]
  >([
    ['a 100 KB courier refusal', 'error', refusal, undefined, 'error'],
    ['a short refusal', 'error', 'Failed to create in courier order: Invalid API key', undefined, null],
    ['five lines', 'error', lines(5), undefined, 'error'],
    ['four lines', 'error', lines(4), undefined, null],
    ['a long description', 'warning', 'Imported', 'x'.repeat(201), 'warn'],
    ['200 characters', 'info', 'y'.repeat(200), undefined, null],
    ['a long success', 'success', 'z'.repeat(300), undefined, 'info'],
  ])('%s: shown as passed, logged whole only when it may be cut short', (_, kind, message, description, logged) => {
    const spies = { error: vi.fn(), warn: vi.fn(), info: vi.fn() }
    for (const [method, spy] of Object.entries(spies)) vi.spyOn(console, method as 'error').mockImplementation(spy)
    const shown = recordToasts()
    toast[kind](message, description === undefined ? undefined : { description })
    expect(shown()).toEqual([[kind, message]])
    for (const [method, spy] of Object.entries(spies)) {
      if (method !== logged) {
        expect(spy, method).not.toHaveBeenCalled()
        continue
      }
      // Each line small enough for the log to keep whole, and together the whole text.
      const lines = spy.mock.calls.map(([line]) => String(line))
      expect(lines.every((line) => new TextEncoder().encode(line).length < 64 * 1024)).toBe(true)
      const parts = lines.map((line) => line.replace(/^The toast shows only the start of( \(part \d+ of \d+\))?: /, ''))
      expect(parts.join('')).toBe([message, description].filter(Boolean).join('\n'))
    }
  })
})

describe('the toaster', () => {
  const drawn = () => [...document.querySelectorAll('[data-toast]')].map((t) => t.textContent?.trim())
  let wrapper: ReturnType<typeof mount>
  beforeEach(() => {
    vi.useFakeTimers()
    wrapper = mount(Toaster, { attachTo: document.body })
  })
  afterEach(() => {
    wrapper.unmount()
    vi.useRealTimers()
  })

  // [kind, still shown a minute later]
  it.each<['error' | 'warning' | 'info' | 'success', boolean]>([
    ['error', true],
    ['warning', false],
    ['info', false],
    ['success', false],
  ])('%s: still shown a minute later: %s; its close button takes it away', async (kind, stays) => {
    const text = `${kind}: Failed to create in courier order: Network Error`
    toast[kind](text)
    await vi.advanceTimersByTimeAsync(60_000)
    expect(drawn()).toEqual(stays ? [text] : [])
    if (stays) {
      ;(document.querySelector('[data-toast] [data-close-button]') as HTMLElement).click()
      await vi.advanceTimersByTimeAsync(1000)
      expect(drawn()).toEqual([])
    }
  })

  it('keeps no more toasts than it shows, save those that stay until closed', async () => {
    const error = 'Failed to create in courier order: Network Error'
    const mine = new Set([toast.error(error)])
    for (let i = 1; i <= 5; i++) mine.add(toast.success(`${i} order(s) created`))
    const kept = () =>
      [...toast.getToasts()]
        .filter((t) => mine.has(t.id))
        .reverse()
        .map((t) => ('title' in t ? t.title : undefined))
    await vi.advanceTimersByTimeAsync(1000)
    const newest = ['5 order(s) created', '4 order(s) created', '3 order(s) created']
    expect([kept(), drawn()]).toEqual([[...newest, error], newest])
    await vi.advanceTimersByTimeAsync(60_000)
    expect([kept(), drawn()]).toEqual([[error], [error]])
  })

  it('holds the toasts while the pointer rests on them', async () => {
    toast.success('1 order(s) created')
    await vi.advanceTimersByTimeAsync(1000)
    await wrapper.find('[data-toaster]').trigger('mouseenter')
    await vi.advanceTimersByTimeAsync(60_000)
    expect(drawn()).toEqual(['1 order(s) created'])
    await wrapper.find('[data-toaster]').trigger('mouseleave')
    await vi.advanceTimersByTimeAsync(2500)
    expect(drawn()).toEqual(['1 order(s) created'])
    await vi.advanceTimersByTimeAsync(1000)
    expect(drawn()).toEqual([])
  })

  it('lets the others run out once the close button that had the focus is gone', async () => {
    toast.error('Failed to create in courier order: Network Error')
    toast.success('1 order(s) created')
    await vi.advanceTimersByTimeAsync(100)
    const close = document.querySelector('[data-toast][data-type="error"] [data-close-button]') as HTMLElement
    close.focus()
    await vi.advanceTimersByTimeAsync(10_000)
    expect(drawn()).toHaveLength(2)
    close.click()
    await vi.advanceTimersByTimeAsync(4100)
    expect(drawn()).toEqual([])
  })
})
