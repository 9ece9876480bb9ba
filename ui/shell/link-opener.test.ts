import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { setTransport, type Message } from './bridge'
import { installLinkOpener } from './link-opener'

let sent: Message[]
let uninstall: () => void
// What reached the page's own handlers: whether the opener had already taken the click.
let takenBeforePage: boolean[]
const pageHandler = (event: Event) => {
  takenBeforePage.push(event.defaultPrevented)
  event.preventDefault() // keep the test document where it is
}

beforeEach(() => {
  sent = []
  takenBeforePage = []
  setTransport(async (message) => {
    sent.push(message)
    return { ok: true, value: null }
  })
  uninstall = installLinkOpener()
  document.addEventListener('click', pageHandler)
})

afterEach(() => {
  uninstall()
  document.removeEventListener('click', pageHandler)
  document.body.innerHTML = ''
  setTransport(null)
  vi.restoreAllMocks()
})

function click(html: string, init: MouseEventInit = {}, selector = 'a') {
  document.body.innerHTML = html
  document
    .querySelector(selector)!
    .dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, composed: true, button: 0, ...init }))
}

describe('link opener', () => {
  it.each([
    [
      'a new-window https link',
      '<a href="https://courier.example/track?id=1" target="_blank">t</a>',
      {},
      'https://courier.example/track?id=1',
    ],
    [
      'a new-window mailto link',
      '<a href="mailto:help@example.com" target="_blank">m</a>',
      {},
      'mailto:help@example.com',
    ],
    ['a tel link clicked with Ctrl', '<a href="tel:+15551234">p</a>', { ctrlKey: true }, 'tel:+15551234'],
    [
      'an http link clicked with Shift',
      '<a href="http://example.com/">h</a>',
      { shiftKey: true },
      'http://example.com/',
    ],
  ])('hands %s to the opener and keeps it from the window', (_, html, init, url) => {
    click(html, init)
    expect(sent).toEqual([{ cmd: 'plugin:opener|open_url', args: { url } }])
    expect(takenBeforePage).toEqual([true])
  })

  it('takes a click on something inside the link', () => {
    click('<a href="https://example.com/" target="_blank"><span id="inner">x</span></a>', {}, '#inner')
    expect(sent).toEqual([{ cmd: 'plugin:opener|open_url', args: { url: 'https://example.com/' } }])
  })

  it.each([
    ['a same-window https link without modifiers', '<a href="https://example.com/">x</a>', {}],
    ['a new-window link clicked with Alt', '<a href="https://example.com/" target="_blank">x</a>', { altKey: true }],
    ['a new-window link clicked with Meta', '<a href="https://example.com/" target="_blank">x</a>', { metaKey: true }],
    [
      'a new-window link clicked with the middle button',
      '<a href="https://example.com/" target="_blank">x</a>',
      { button: 1 },
    ],
    ['a new-window link to the app itself', '<a href="app://main/settings" target="_blank">x</a>', {}],
    ['a new-window file link', '<a href="file:///etc/passwd" target="_blank">x</a>', {}],
    ['a new-window script link', '<a href="javascript:void(0)" target="_blank">x</a>', {}],
    ['an anchor without an address', '<a target="_blank">x</a>', {}],
  ])('leaves %s to the page', (_, html, init) => {
    click(html, init)
    expect(sent).toEqual([])
    expect(takenBeforePage).toEqual([false])
  })

  it('leaves a click that an earlier handler already took', () => {
    uninstall()
    const earlier = (e: Event) => e.preventDefault()
    window.addEventListener('click', earlier, true)
    uninstall = installLinkOpener()
    click('<a href="https://example.com/" target="_blank">x</a>')
    window.removeEventListener('click', earlier, true)
    expect(sent).toEqual([])
  })

  it('logs an opener refusal instead of leaving it unhandled', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {})
    setTransport(async () => ({ ok: false, error: 'Not allowed to open url https://x' }))
    click('<a href="https://x" target="_blank">x</a>')
    await vi.waitFor(() => expect(error).toHaveBeenCalled())
    expect(error.mock.calls[0][1]).toBe('Not allowed to open url https://x')
  })
})
