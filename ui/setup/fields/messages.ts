import type { ErrorMap } from '../../settings/schemas'

/** The message of one field of an error map; a nested map is no message. */
export function messageOf(errors: ErrorMap | undefined, field: string): string | undefined {
  const value = errors?.[field]
  return typeof value === 'string' ? value : undefined
}

/** The nested map of one field (a block's own messages); absent when there is none. */
export function nestedErrors(errors: ErrorMap | undefined, field: string): ErrorMap | undefined {
  const value = errors?.[field]
  return typeof value === 'object' ? value : undefined
}
