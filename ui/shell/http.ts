// The page's HTTP client. Requests leave through the native HTTP service, which
// sends only to URLs inside its scope; every failure rejects with that service's
// plain text, never with an Error.
import { invoke } from './bridge'

export type FetchInit = {
  method?: string
  headers?: HeadersInit
  body?: string | Uint8Array | null
  /** Milliseconds to wait for the connection; the native side defaults to 10 s. */
  connectTimeout?: number
}

export type HttpResponse = {
  status: number
  ok: boolean
  statusText: string
  headers: Headers
  url: string
  text(): Promise<string>
  json<T = unknown>(): Promise<T>
}

type Head = { status: number; statusText: string; headers: [string, string][]; url: string; rid: number }

export async function fetch(url: string, init: FetchInit = {}): Promise<HttpResponse> {
  const body = typeof init.body === 'string' ? new TextEncoder().encode(init.body) : (init.body ?? null)
  const clientConfig = {
    method: (init.method ?? 'GET').toUpperCase(),
    url,
    headers: [...new Headers(init.headers ?? {}).entries()],
    data: body,
    ...(init.connectTimeout === undefined ? {} : { connectTimeout: init.connectTimeout }),
  }
  const rid = await invoke<number>('plugin:http|fetch', { clientConfig })
  const head = await invoke<Head>('plugin:http|fetch_send', { rid })
  // Read the body at once: the native side keeps a request until its body is read.
  const bytes = Uint8Array.from(await invoke<number[]>('plugin:http|fetch_read_body', { rid }))
  const text = async () => new TextDecoder().decode(bytes)
  return {
    status: head.status,
    ok: head.status >= 200 && head.status < 300,
    statusText: head.statusText,
    headers: new Headers(head.headers),
    url: head.url,
    text,
    json: async <T>() => JSON.parse(await text()) as T,
  }
}
