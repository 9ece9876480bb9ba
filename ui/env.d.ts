// What the web view's native side exposes on window.
interface Window {
  webkit?: {
    messageHandlers?: {
      bridge?: { postMessage(message: unknown): Promise<unknown> }
    }
  }
  __veEmit?: (event: string, payload: unknown) => void
}
