// The application's built-in PioneerRx vendor key, asked of the backend once per page load.
import { getPioneerVendorKey as fetchVendorKey } from './commands'

let pending: Promise<string> | undefined

/** Every call after the first returns the first call's result, a failure included. */
export function getPioneerVendorKey(): Promise<string> {
  pending ??= fetchVendorKey()
  return pending
}
