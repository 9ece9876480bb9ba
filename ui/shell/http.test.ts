import { afterEach, describe, expect, it } from 'vitest'
import { setTransport, type Message } from './bridge'
import { fetch } from './http'

afterEach(() => setTransport(null))

type Handler = (args: Record<string, unknown>) => { ok: true; value?: unknown } | { ok: false; error: unknown }

function nativeSide(handlers: Record<string, Handler>) {
  const sent: Message[] = []
  setTransport(async (message) => {
    sent.push(message)
    const handler = handlers[message.cmd]
    return handler ? handler(message.args) : { ok: false, error: `unexpected ${message.cmd}` }
  })
  return sent
}

const bytesOf = (text: string) => Array.from(new TextEncoder().encode(text))

function answering(head: Record<string, unknown>, body: string) {
  return {
    'plugin:http|fetch': () => ({ ok: true as const, value: 7 }),
    'plugin:http|fetch_send': () => ({ ok: true as const, value: { rid: 7, url: 'https://api.x.test/o', ...head } }),
    'plugin:http|fetch_read_body': () => ({ ok: true as const, value: bytesOf(body) }),
  }
}

describe('fetch', () => {
  it('sends the request as the native client reads it and reads the answer back', async () => {
    const sent = nativeSide(
      answering(
        {
          status: 201,
          statusText: 'Created',
          headers: [
            ['Content-Type', 'application/json'],
            ['X-A', '1'],
          ],
        },
        '{"ID":5,"Name":"Zoë"}',
      ),
    )
    const response = await fetch('https://api.x.test/o', {
      method: 'post',
      headers: { 'Content-Type': 'application/json', ApiKey: 'k' },
      body: '{"a":"é"}',
      connectTimeout: 2500,
    })

    expect(sent.map((m) => m.cmd)).toEqual([
      'plugin:http|fetch',
      'plugin:http|fetch_send',
      'plugin:http|fetch_read_body',
    ])
    const { headers, ...rest } = (sent[0].args as { clientConfig: { headers: [string, string][] } }).clientConfig
    expect(rest).toEqual({
      method: 'POST',
      url: 'https://api.x.test/o',
      data: bytesOf('{"a":"é"}'),
      connectTimeout: 2500,
    })
    // Engines differ in the case and order Headers gives names back; HTTP ignores both.
    expect(headers.map(([n, v]) => [n.toLowerCase(), v]).sort()).toEqual([
      ['apikey', 'k'],
      ['content-type', 'application/json'],
    ])
    expect(sent[1].args).toEqual({ rid: 7 })
    expect(sent[2].args).toEqual({ rid: 7 })

    expect(response.status).toBe(201)
    expect(response.ok).toBe(true)
    expect(response.statusText).toBe('Created')
    expect(response.headers.get('content-type')).toBe('application/json')
    expect(await response.json()).toEqual({ ID: 5, Name: 'Zoë' })
    expect(await response.text()).toBe('{"ID":5,"Name":"Zoë"}')
  })

  it('sends GET with no body and leaves out an unset connect time-out', async () => {
    const sent = nativeSide(answering({ status: 200, statusText: 'OK', headers: [] }, ''))
    await fetch('https://api.x.test/o')
    expect(sent[0].args).toEqual({
      clientConfig: { method: 'GET', url: 'https://api.x.test/o', headers: [], data: null },
    })
  })

  it.each([
    [199, false],
    [200, true],
    [299, true],
    [300, false],
    [401, false],
  ])('calls status %i ok: %s, and still hands over the body', async (status, ok) => {
    nativeSide(answering({ status, statusText: '', headers: [] }, '{"Message":"denied"}'))
    const response = await fetch('https://api.x.test/o')
    expect(response.ok).toBe(ok)
    expect(await response.json()).toEqual({ Message: 'denied' })
  })

  it('rejects with the native text when the URL is outside the scope, sending nothing more', async () => {
    const refusal = 'url not allowed on the configured scope: http://api.x.test/o'
    const sent = nativeSide({ 'plugin:http|fetch': () => ({ ok: false, error: refusal }) })
    await expect(fetch('http://api.x.test/o')).rejects.toBe(refusal)
    expect(sent).toHaveLength(1)
  })

  it('rejects with the native text when the request fails on its way', async () => {
    nativeSide({
      'plugin:http|fetch': () => ({ ok: true, value: 1 }),
      'plugin:http|fetch_send': () => ({ ok: false, error: "Couldn't connect to server" }),
    })
    await expect(fetch('https://api.x.test/o')).rejects.toBe("Couldn't connect to server")
  })

  it('rejects json() of a body that is not JSON with an Error', async () => {
    nativeSide(answering({ status: 502, statusText: 'Bad Gateway', headers: [] }, '<html>'))
    const response = await fetch('https://api.x.test/o')
    await expect(response.json()).rejects.toBeInstanceOf(SyntaxError)
  })
})
