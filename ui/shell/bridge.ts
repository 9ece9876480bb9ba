// The only way the page reaches the native side. Commands go out through the
// WebKit script message handler; events come back through window.__veEmit.

export type Reply = { ok: true; value?: unknown } | { ok: false; error: unknown }
export type Message = { cmd: string; args: Record<string, unknown> }
export type Transport = (message: Message) => Promise<unknown>

// Both ways a call's data crosses as JSON text. The native side's answer is the
// text of the promise's rejection: that way no JavaScript value is made on the native
// side, where WebKit mishandles one made in any context but the call's own. The call
// resolves only with WebKit's own undefined, when no answer was sent. JSON.parse keeps
// the keys in the order they were written (a row's columns), which a value handed
// across the message handler does not. The args go as text too: a value is rebuilt on
// the other side element by element, which for a label's bytes takes tens of
// milliseconds. A reply that does not parse reads as a malformed one.
const webkitTransport: Transport = async (message) => {
  const handler = window.webkit?.messageHandlers?.bridge
  if (!handler) throw new Error('native bridge unavailable')
  let reply: unknown
  try {
    reply = await handler.postMessage({ cmd: message.cmd, args: JSON.stringify(message.args) })
  } catch (answer) {
    reply = (answer as { message?: unknown } | null)?.message
  }
  if (typeof reply !== 'string') return reply
  try {
    return JSON.parse(reply) as unknown
  } catch {
    return undefined
  }
}

let transport: Transport = webkitTransport

/** Test hook: replaces how messages reach the native side; null restores WebKit. */
export function setTransport(replacement: Transport | null): void {
  transport = replacement ?? webkitTransport
}

// Typed arrays do not survive the message handler's serialisation, so bytes
// travel as plain number arrays, wherever they sit inside args.
function toWire(value: unknown): unknown {
  if (value instanceof Uint8Array) return Array.from(value)
  if (Array.isArray(value)) return value.map(toWire)
  if (value !== null && typeof value === 'object' && Object.getPrototypeOf(value) === Object.prototype) {
    return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, toWire(v)]))
  }
  return value
}

function isReply(reply: unknown): reply is Reply {
  return reply !== null && typeof reply === 'object' && typeof (reply as Reply).ok === 'boolean'
}

export async function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const reply = await transport({ cmd, args: toWire(args) as Record<string, unknown> })
  // A reply we cannot read must not pass for success.
  if (!isReply(reply)) throw new Error(`malformed reply to ${cmd}`)
  if (!reply.ok) throw reply.error
  return reply.value as T
}

type Entry = { handler: (payload: unknown) => void }
const listeners = new Map<string, Set<Entry>>()

function emit(event: string, payload: unknown): void {
  // Copy first: handlers may listen or unlisten while we dispatch.
  for (const entry of [...(listeners.get(event) ?? [])]) {
    try {
      entry.handler(payload)
    } catch (err) {
      // One failing handler must not keep the event from the others.
      console.error(`listener for ${event} failed`, err)
    }
  }
}

Object.defineProperty(window, '__veEmit', { value: emit, writable: false, configurable: false })

export async function listen<T>(event: string, handler: (payload: T) => void): Promise<() => void> {
  // A fresh entry per call, so registering the same function twice is undone one call at a time.
  const entry: Entry = { handler: handler as (payload: unknown) => void }
  let set = listeners.get(event)
  if (!set) listeners.set(event, (set = new Set()))
  set.add(entry)
  return () => {
    set.delete(entry)
    if (set.size === 0 && listeners.get(event) === set) listeners.delete(event)
  }
}
