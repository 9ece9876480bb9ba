// A failure's text for the user. Native errors arrive as texts or plain objects
// (whose message may sit one level down); page errors as Error.

/** The message an error object carries, if it carries one. */
function carriedMessage(error: unknown): string | undefined {
  const message = (error as { message?: unknown } | null)?.message
  if (typeof message === 'string') return message
  const inner = (message as { message?: unknown } | null)?.message
  return typeof inner === 'string' ? inner : undefined
}

/**
 * With a fallback, only an error object's own message is shown and anything else
 * (an empty message, a bare native text) becomes the fallback; without one,
 * anything becomes text.
 */
export function errorMessage(error: unknown, fallback?: string): string {
  const carried = carriedMessage(error)
  if (fallback !== undefined) return carried || fallback
  if (carried !== undefined) return carried
  if (typeof error === 'string') return error
  try {
    return JSON.stringify(error) ?? String(error)
  } catch {
    return String(error)
  }
}
