// The application's built-in PioneerRx vendor key, asked of the backend once per page load.
import { invoke } from '../shell/bridge'

let pending: Promise<string> | undefined

/** Every call after the first returns the first call's result, a failure included. */
export function getPioneerVendorKey(): Promise<string> {
  pending ??= invoke<string>('get_pioneer_vendor_key')
  return pending
}
