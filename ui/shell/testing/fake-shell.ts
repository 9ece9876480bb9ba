// An in-memory native side for component tests: the store, credential store,
// app info, log and SQL services and the backend commands, behind the real bridge.
import { setTransport, type Message } from '../bridge'
import type { CommandName } from '../commands'

type Json = Record<string, unknown>
type Handler = (args: Json) => unknown
/** A shell service's call as the bridge names it ("plugin:store|get"), or a whole service ("plugin:log"). */
type ServiceCall = `plugin:${string}`
/** A backend command or a shell service's call: a misspelt command name does not compile. */
export type CallName = CommandName | ServiceCall
export type Handlers = Partial<Record<CallName, Handler>>

export type FakeShellOptions = {
  /** Contents of store files in the application-data folder, by path. */
  files?: Record<string, Json>
  /** Credential entries by user name (under the application identifier). */
  credentials?: Record<string, string>
  version?: string
  /** Backend commands answered beside the built-in ones. */
  commands?: Handlers
  /** Commands or services ("plugin:store|get") that reject with the given error. */
  failing?: Partial<Record<CallName, unknown>>
  /** The far side of the HTTP client; a rejection is the client's own failure text. */
  http?: (request: HttpRequest) => HttpAnswer | Promise<HttpAnswer>
}

export type HttpRequest = { method: string; url: string; headers: Record<string, string>; body: string }
export type HttpAnswer = { status: number; statusText?: string; body?: string }

export const fakeIdentifier = 'com.example.fake-app'
export const fakeVendorKey = 'VENDOR0001'

// Page modules keep the handle of a store across tests, so a path keeps its id.
const ridByPath = new Map<string, number>()
const ridOf = (path: string) => {
  if (!ridByPath.has(path)) ridByPath.set(path, ridByPath.size + 1)
  return ridByPath.get(path)!
}

const clone = <T>(value: T): T => (value === undefined ? value : JSON.parse(JSON.stringify(value)))

export function installFakeShell(options: FakeShellOptions = {}) {
  const files = new Map(Object.entries(clone(options.files ?? {})))
  const credentials = new Map(Object.entries(options.credentials ?? {}))
  const memory = new Map<number, Json>()
  const logs: Array<{ level: number; message: string }> = []
  const calls: Message[] = []
  const failing = { ...options.failing }
  const httpRequests: HttpRequest[] = []
  const httpBodies = new Map<number, string>()

  const pathOf = (rid: unknown) => [...ridByPath].find(([, r]) => r === rid)?.[0] ?? '?'
  const storeOf = (rid: unknown): Json => {
    const id = rid as number
    if (!memory.has(id)) memory.set(id, clone(files.get(pathOf(id)) ?? {}))
    return memory.get(id)!
  }
  const ownService = (service: unknown) => {
    if (service !== fakeIdentifier) throw `credential service "${String(service)}" is not this application's`
  }

  const handlers: Handlers = {
    'plugin:app|name': () => 'Fake App',
    'plugin:app|version': () => options.version ?? '1.0.7',
    'plugin:app|identifier': () => fakeIdentifier,
    'plugin:log|log': ({ level, message }) => void logs.push({ level: level as number, message: message as string }),
    'plugin:sql|load': ({ db }) => db,
    'plugin:store|load': ({ path }) => ridOf(path as string),
    'plugin:store|get': ({ rid, key }) => {
      const data = storeOf(rid)
      return (key as string) in data ? [clone(data[key as string]), true] : [null, false]
    },
    'plugin:store|set': ({ rid, key, value }) => void (storeOf(rid)[key as string] = clone(value)),
    'plugin:store|save': ({ rid }) => void files.set(pathOf(rid), clone(storeOf(rid))),
    'plugin:keyring|get_password': ({ service, user }) => (
      ownService(service),
      credentials.get(user as string) ?? null
    ),
    'plugin:keyring|set_password': ({ service, user, password }) =>
      void (ownService(service), credentials.set(user as string, password as string)),
    is_dev_mode: () => false,
    get_pioneer_vendor_key: () => fakeVendorKey,
    restart_worker: () => null,
    restart_watcher: () => null,
    get_prime_import_refusal: () => null,
    'plugin:http|fetch': ({ clientConfig }) => {
      const config = clientConfig as { method: string; url: string; headers: [string, string][]; data: number[] | null }
      const body = config.data ? new TextDecoder().decode(Uint8Array.from(config.data)) : ''
      httpRequests.push({
        method: config.method,
        url: config.url,
        headers: Object.fromEntries(config.headers.map(([n, v]) => [n.toLowerCase(), v])),
        body,
      })
      return httpRequests.length
    },
    'plugin:http|fetch_send': async ({ rid }) => {
      if (!options.http) throw 'no HTTP peer in this test'
      const answer = await options.http(httpRequests[(rid as number) - 1])
      httpBodies.set(rid as number, answer.body ?? '')
      return {
        rid,
        status: answer.status,
        statusText: answer.statusText ?? '',
        headers: [],
        url: httpRequests[(rid as number) - 1].url,
      }
    },
    'plugin:http|fetch_read_body': ({ rid }) =>
      Array.from(new TextEncoder().encode(httpBodies.get(rid as number) ?? '')),
    ...options.commands,
  }

  setTransport(async (message) => {
    calls.push(message)
    const cmd = message.cmd as CallName
    const service = cmd.split('|')[0] as CallName
    const failure = failing[cmd] ?? failing[service]
    if (failure !== undefined) return { ok: false, error: failure }
    const handler = handlers[cmd]
    if (!handler) return { ok: false, error: `Command ${message.cmd} not found` }
    try {
      return { ok: true, value: await handler(message.args) }
    } catch (error) {
      return { ok: false, error }
    }
  })

  return {
    /** The store files as last saved. */
    files,
    credentials,
    logs,
    calls,
    /** Every HTTP request sent; header names in lower case. */
    httpRequests,
    failing,
    commandsCalled: (cmd: CallName) => calls.filter((m) => m.cmd === cmd),
    uninstall: () => setTransport(null),
  }
}

export type FakeShell = ReturnType<typeof installFakeShell>

/** A native side that never answers: every call the page makes stays pending. */
export function installSilentShell(): void {
  setTransport(() => new Promise(() => {}))
}
