import { afterEach, describe, expect, it, vi } from 'vitest'
import { invoke, listen, setTransport, type Message } from './bridge'

afterEach(() => {
  setTransport(null)
  delete window.webkit
  vi.restoreAllMocks()
})

function replyWith(reply: unknown) {
  const sent: Message[] = []
  setTransport(async (message) => {
    sent.push(message)
    return reply
  })
  return sent
}

describe('invoke', () => {
  it.each([
    ['a number', 42],
    ['an object', { id: 7, tags: ['a'] }],
    ['nothing', undefined],
  ])('resolves with the value of an ok reply carrying %s', async (_, value) => {
    replyWith({ ok: true, value })
    await expect(invoke('x')).resolves.toEqual(value)
  })

  it.each([
    ['a text error', 'disk full'],
    ['an object error', { code: 'denied', message: 'no access' }],
  ])('rejects with %s exactly as the native side sent it', async (_, error) => {
    replyWith({ ok: false, error })
    const caught = await invoke('x').catch((e: unknown) => e)
    expect(caught).toBe(error)
  })

  it.each([undefined, null, 'ok', { value: 1 }, { ok: 'true', value: 1 }])(
    'rejects a reply it cannot read (%j) instead of resolving',
    async (reply) => {
      replyWith(reply)
      await expect(invoke('plugin:app|name')).rejects.toThrow('malformed reply to plugin:app|name')
    },
  )

  it('sends the command with empty args when none are given', async () => {
    const sent = replyWith({ ok: true })
    await invoke('plugin:app|name')
    expect(sent).toEqual([{ cmd: 'plugin:app|name', args: {} }])
  })

  it('sends bytes as plain number arrays wherever they sit, leaving the caller its Uint8Array', async () => {
    const sent = replyWith({ ok: true })
    const bytes = new Uint8Array([0, 127, 255])
    const when = new Date(0)
    const args = { bytes, nested: { parts: [new Uint8Array([1]), 'text'] }, when, n: 3 }
    await invoke('save', args)

    const wire = sent[0].args as { bytes: unknown; nested: { parts: unknown[] }; when: unknown; n: unknown }
    expect(Array.isArray(wire.bytes)).toBe(true)
    expect(wire.bytes).toEqual([0, 127, 255])
    expect(Array.isArray(wire.nested.parts[0])).toBe(true)
    expect(wire.nested.parts).toEqual([[1], 'text'])
    expect(wire.when).toBe(when)
    expect(wire.n).toBe(3)
    expect(args.bytes).toBe(bytes)
  })

  it('rejects when the transport itself fails', async () => {
    setTransport(() => Promise.reject(new Error('handler gone')))
    await expect(invoke('x')).rejects.toThrow('handler gone')
  })
})

describe('WebKit transport', () => {
  it('rejects with a clear error when the page runs without the native bridge', async () => {
    await expect(invoke('plugin:app|name')).rejects.toThrow('native bridge unavailable')
  })

  // The native side's answer comes as the rejection's message, as WebKit delivers it.
  const nativeAnswers = (reply: string) => {
    const postMessage = vi.fn(async () => {
      throw new DOMException(reply, 'UnknownError')
    })
    window.webkit = { messageHandlers: { bridge: { postMessage } } }
    return postMessage
  }

  it('posts {cmd, args} to the bridge message handler, the args as JSON text with bytes as numbers, and reads its JSON text reply', async () => {
    const postMessage = nativeAnswers('{"ok":true,"value":"Product"}')
    await expect(invoke('plugin:app|name', { a: 1, pdf: new Uint8Array([0, 255]) })).resolves.toBe('Product')
    expect(postMessage).toHaveBeenCalledWith({ cmd: 'plugin:app|name', args: '{"a":1,"pdf":[0,255]}' })
  })

  it('keeps the keys of a reply in the order the native side wrote them', async () => {
    const columns = Array.from({ length: 20 }, (_, i) => `c${String(20 - i).padStart(2, '0')}`)
    const row = columns.map((c, i) => `"${c}":${i}`).join(',')
    nativeAnswers(`{"value":{"status":"success","data":[{${row}}]},"ok":true}`)
    const reply = await invoke<{ status: string; data: Record<string, number>[] }>('db_select')
    expect(Object.keys(reply)).toEqual(['status', 'data'])
    expect(Object.keys(reply.data[0])).toEqual(columns)
  })

  it.each([
    ['an error reply', '{"ok":false,"error":{"type":"query","message":"no"}}', { type: 'query', message: 'no' }],
    ['an error text', '{"ok":false,"error":"Command x not found"}', 'Command x not found'],
  ])('rejects with the error of %s', async (_, text, error) => {
    nativeAnswers(text)
    await expect(invoke('x')).rejects.toEqual(error)
  })

  it.each(['{"ok":true', '', 'null'])('takes text that is no reply (%j) as a malformed reply', async (text) => {
    nativeAnswers(text)
    await expect(invoke('x')).rejects.toThrow('malformed reply to x')
  })

  it.each([
    ['no answer sent (WebKit resolves with undefined)', async () => undefined],
    ['a rejection without a message', async () => Promise.reject(null)],
  ])('takes %s as a malformed reply', async (_, postMessage) => {
    window.webkit = { messageHandlers: { bridge: { postMessage } } }
    await expect(invoke('x')).rejects.toThrow('malformed reply to x')
  })
})

describe('listen', () => {
  const emit = (event: string, payload: unknown) => window.__veEmit!(event, payload)

  it('delivers an event to every handler of that event and to no other', async () => {
    const first = vi.fn()
    const second = vi.fn()
    const other = vi.fn()
    const offs = [await listen('tick', first), await listen('tick', second), await listen('tock', other)]

    emit('tick', { n: 1 })
    expect(first).toHaveBeenCalledWith({ n: 1 })
    expect(second).toHaveBeenCalledWith({ n: 1 })
    expect(other).not.toHaveBeenCalled()
    offs.forEach((off) => off())
  })

  it('unlisten removes only its own registration, even of the same function', async () => {
    const handler = vi.fn()
    const keeper = vi.fn()
    const offA = await listen('tick', handler)
    const offB = await listen('tick', handler)
    const offKeeper = await listen('tick', keeper)

    offA()
    offA()
    emit('tick', 1)
    expect(handler).toHaveBeenCalledTimes(1)
    expect(keeper).toHaveBeenCalledTimes(1)

    offB()
    emit('tick', 2)
    expect(handler).toHaveBeenCalledTimes(1)
    expect(keeper).toHaveBeenCalledTimes(2)
    offKeeper()
  })

  it('keeps dispatching when a handler throws or unlistens during dispatch', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {})
    const later = vi.fn()
    const offs: Array<() => void> = []
    offs.push(await listen('tick', () => offs[0]()))
    offs.push(
      await listen('tick', () => {
        throw new Error('bad handler')
      }),
    )
    offs.push(await listen('tick', later))

    emit('tick', 'x')
    emit('tick', 'y')
    expect(later.mock.calls).toEqual([['x'], ['y']])
    expect(console.error).toHaveBeenCalledTimes(2)
    offs.forEach((off) => off())
  })

  it('gives a handler added during dispatch only the events after it', async () => {
    const added = vi.fn()
    const offs: Array<() => void> = []
    offs.push(
      await listen('tick', () => {
        void listen('tick', added).then((off) => offs.push(off))
      }),
    )

    emit('tick', 'x')
    expect(added).not.toHaveBeenCalled()
    await Promise.resolve()
    offs[0]()
    emit('tick', 'y')
    expect(added.mock.calls).toEqual([['y']])
    offs.forEach((off) => off())
  })

  it('ignores events nobody listens to', () => {
    expect(() => emit('nobody', 1)).not.toThrow()
  })

  it('cannot have its event entry point replaced by page code', () => {
    const original = window.__veEmit
    expect(() => {
      window.__veEmit = () => {}
    }).toThrow(TypeError)
    expect(window.__veEmit).toBe(original)
  })
})
