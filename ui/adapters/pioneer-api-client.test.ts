import { createHash } from 'node:crypto'
import { afterEach, describe, expect, it } from 'vitest'
import { fakeVendorKey, installFakeShell } from '../shell/testing/fake-shell'
import {
  createPioneerHeaders,
  createPioneerPayload,
  getPioneerOrigin,
  handlePioneerApiRequest,
  logPioneerRequestContext,
  pioneerBaseParameters,
} from './pioneer-api-client'
import { logLines } from './testing/sql-adapter-fixtures'

let shell: ReturnType<typeof installFakeShell> | undefined
afterEach(() => shell?.uninstall())

// Computed apart from the code under test: Node's own UTF-16LE encoder and SHA-512.
const expected = (text: string) => createHash('sha512').update(Buffer.from(text, 'utf16le')).digest('base64')

describe('PioneerRx request signing', () => {
  const at = new Date(Date.UTC(2026, 0, 5, 9, 3, 7, 42))

  it.each([
    ['an ASCII shared key', 'S3cr3t-Key'],
    ['no shared key: the timestamp alone', ''],
    ['a Latin-1 letter (two bytes, E9 00)', 'clé'],
    ['a character beyond the BMP (its surrogate pair)', 'key😀'],
  ])('signs the sent timestamp with %s', async (_case, sharedKey) => {
    const headers = await createPioneerHeaders(sharedKey, fakeVendorKey, at)
    expect(Object.keys(headers)).toEqual(['prx-timestamp', 'prx-signature', 'prx-api-key'])
    expect(headers['prx-timestamp']).toBe('2026-01-05T09:03:07.042Z')
    expect(headers['prx-signature']).toBe(expected(`2026-01-05T09:03:07.042Z${sharedKey}`))
    expect(headers['prx-signature']).toHaveLength(88)
    expect(headers['prx-api-key']).toBe(fakeVendorKey)
  })

  it('signs two moments apart', async () => {
    const [a, b] = await Promise.all([
      createPioneerHeaders('k', 'V', at),
      createPioneerHeaders('k', 'V', new Date(at.getTime() + 1)),
    ])
    expect(a['prx-timestamp']).not.toBe(b['prx-timestamp'])
    expect(a['prx-signature']).not.toBe(b['prx-signature'])
  })

  it.each([
    ['  https://pioneer.example.com:443/api/x?y=1#z  ', 'https://pioneer.example.com'],
    ['https://user:pw@pioneer.example.com:8443/', 'https://pioneer.example.com:8443'],
    ['http://pioneer.example.com:80/path', 'http://pioneer.example.com'],
  ])('the origin of %j is %j', (url, origin) => {
    expect(getPioneerOrigin(url)).toBe(origin)
  })

  it('builds the body with its keys in order, the base parameter first', () => {
    const payload = createPioneerPayload('SaleTransactionSearch', [
      ...pioneerBaseParameters('emp-7'),
      { Name: 'ReceiptBarcode', Value: ' 0012 ' },
    ])
    expect(JSON.stringify(payload)).toBe(
      '{"MethodName":"SaleTransactionSearch","Version":"1.0","ParameterCollection":' +
        '[{"Name":"RequestedByEmployeeID","Value":"emp-7"},{"Name":"ReceiptBarcode","Value":" 0012 "}]}',
    )
  })
})

describe('Sending an enterprise call through the backend', () => {
  const headers = {
    'prx-timestamp': '2026-01-05T09:03:07.042Z',
    'prx-signature': 'SIGNATURE-VALUE',
    'prx-api-key': 'VENDORKEY9',
  }
  const payload = createPioneerPayload('SaleTransactionSearch', pioneerBaseParameters('emp-7'))

  function backend(answer: string, devMode = false) {
    const sent: Record<string, unknown>[] = []
    shell = installFakeShell({
      commands: {
        is_dev_mode: () => devMode,
        handle_pioneer_api_request: (args) => (sent.push(args), answer),
      },
    })
    return sent
  }

  it.each([
    [false, 'https://rx.example.com/api/enterprise/method/process'],
    [true, 'https://rx.example.com/api/enterprise/method/test/process'],
  ])('with development mode %s it posts to %s, Content-Type last', async (devMode, url) => {
    const sent = backend('{"results":{}}', devMode)
    expect(await handlePioneerApiRequest('https://rx.example.com/ignored?q', headers, payload, false)).toBe(
      '{"results":{}}',
    )
    expect(sent).toHaveLength(1)
    expect(sent[0].requestUrl).toBe(url)
    expect(sent[0].payloadString).toBe(JSON.stringify(payload))
    expect(Object.entries(sent[0].headers as object)).toEqual([
      ...Object.entries(headers),
      ['Content-Type', 'application/json'],
    ])
  })

  it('refuses a plain-http address before anything is sent', async () => {
    const sent = backend('true')
    await expect(handlePioneerApiRequest('http://rx.example.com', headers, payload, false)).rejects.toThrow(
      'Pioneer API URL must use HTTPS',
    )
    expect(sent).toEqual([])
  })

  it('logs an error answer only with verbose logging: three lines, secrets redacted, long body cut', async () => {
    const body = JSON.stringify({ errorMessage: 'Bad signature', pad: 'x'.repeat(600) })
    backend(body)
    await handlePioneerApiRequest('https://rx.example.com', headers, payload, false)
    expect(await logLines(shell!)).toEqual([])

    await handlePioneerApiRequest('https://rx.example.com', headers, payload, true)
    const lines = await logLines(shell!)
    expect(lines).toHaveLength(3)
    expect(lines[0]).toBe('[PioneerAPI][handlePioneerApiRequest] Pioneer returned errorMessage: Bad signature')
    expect(lines[1].split('\n')[0]).toBe('[PioneerAPI][handlePioneerApiRequest] Request context')
    expect(JSON.parse(lines[1].split('\n')[1])).toEqual({
      requestUrl: 'https://rx.example.com/api/enterprise/method/process',
      headers: {
        ...headers,
        'prx-signature': '[REDACTED]',
        'prx-api-key': '[REDACTED]',
        'Content-Type': 'application/json',
      },
      payload,
    })
    expect(lines[2]).toBe(
      `[PioneerAPI][handlePioneerApiRequest] Raw response: ${body.slice(0, 500)}… [truncated ${body.length} chars]`,
    )
    expect(lines.join('\n')).not.toMatch(/SIGNATURE-VALUE|VENDORKEY9/)
  })

  it.each([
    ['a body of 500 characters whole', 500, (b: string) => b],
    ['a body of 501 characters cut', 501, (b: string) => `${b.slice(0, 500)}… [truncated 501 chars]`],
  ])('logs %s', async (_case, length, shown) => {
    const start = '{"errorMessage":"no","p":"'
    const body = start + 'y'.repeat(length - start.length - 2) + '"}'
    backend(body)
    await handlePioneerApiRequest('https://rx.example.com', headers, payload, true)
    expect((await logLines(shell!))[2]).toBe(`[PioneerAPI][handlePioneerApiRequest] Raw response: ${shown(body)}`)
  })

  it.each(['not json', '[1,2]', '{"errorMessage":""}', '{"results":{}}'])(
    'logs nothing for the answer %j',
    async (body) => {
      backend(body)
      expect(await handlePioneerApiRequest('https://rx.example.com', headers, payload, true)).toBe(body)
      expect(await logLines(shell!)).toEqual([])
    },
  )
})

describe('The logged request context', () => {
  it.each([
    [200, 'a'.repeat(200)],
    [201, '[BASE64 ~0KB]'],
    [511, '[BASE64 ~0KB]'],
    [512, '[BASE64 ~1KB]'],
    [1536, '[BASE64 ~2KB]'],
  ])('a parameter value of %i characters is logged as %j; the caller’s record is untouched', async (length, logged) => {
    shell = installFakeShell()
    const value = 'a'.repeat(length)
    const payload = createPioneerPayload('M', [
      { Name: 'Image', Value: value },
      { Name: 'Id', Value: 12 },
    ])
    logPioneerRequestContext('t', { payload, other: 1 })
    const [line] = await logLines(shell)
    expect(JSON.parse(line.split('\n')[1])).toEqual({
      payload: {
        ...payload,
        ParameterCollection: [
          { Name: 'Image', Value: logged },
          { Name: 'Id', Value: 12 },
        ],
      },
      other: 1,
    })
    expect(payload.ParameterCollection[0].Value).toBe(value)
  })
})
