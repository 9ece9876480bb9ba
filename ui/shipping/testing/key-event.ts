// A key event stamped on the test's clock (Date.now, faked along with the timers), as
// the browser stamps a key when it was pressed: a stall of the machine running the
// tests between two dispatches is then no gap between the presses.
export function keyEvent(type: 'keydown' | 'keyup', key: string, init: KeyboardEventInit = {}): KeyboardEvent {
  const event = new KeyboardEvent(type, { key, ...init })
  Object.defineProperty(event, 'timeStamp', { value: Date.now() })
  return event
}
