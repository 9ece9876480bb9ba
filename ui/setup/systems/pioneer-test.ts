// The PioneerRx connection test: one signed request with the page's values and the
// application's vendor key.
import { getPioneerVendorKey, securePioneerOrigin } from '../../adapters/pioneer-api-client'
import type { PioneerApiPharmacySettings } from '../../settings/model'
import { testPioneerConnection } from '../../shell/commands'
import type { AttemptOutcome } from '../fields/attempt-status'

/**
 * Shortens `apiUrl` to its origin before anything is awaited, so the field shows what
 * is used whatever the outcome; an address that is no https URL stays as typed.
 * Throws (or rejects) with the reason when no request can be made.
 */
export async function testPioneerSettings(settings: PioneerApiPharmacySettings): Promise<AttemptOutcome> {
  const origin = securePioneerOrigin(settings.apiUrl)
  settings.apiUrl = origin
  const vendorKey = await getPioneerVendorKey()
  const answer = await testPioneerConnection({ apiKey: settings.sharedKey, privateKey: vendorKey, baseUrl: origin })
  return answer === 'true'
    ? { ok: true, text: 'Connection successful' }
    : { ok: false, text: answer || 'Connection failed' }
}
