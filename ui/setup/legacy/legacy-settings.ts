// The predecessor's settings made current: its record mapped (legacy-mapping.ts),
// then the credentials it kept in the system's store read in. The setup wizard
// stores them on Finish.
import { AppSettings } from '../../settings/app-settings'
import type { OldLumoTraySettings, OldSettings } from '../../shell/command-records'
import { getLegacyPassword } from '../../shell/commands'
import { isSuccess } from '../../shell/result'
import { isKnownLegacySoftware, legacySettingsOf, legacyTraySettingsOf } from './legacy-mapping'

const LEGACY_USER = 'lumo_mssql'

// A missing credential leaves the value empty for the wizard to ask.
async function legacySecret(target: string): Promise<string> {
  const answer = await getLegacyPassword({ target, user: LEGACY_USER })
  if (isSuccess(answer)) return answer.data
  console.error(answer.error.message ?? answer.error.type)
  return ''
}

const courierApiKey = () => legacySecret('LumoCourierApp/lumo_api')
const databasePassword = () => legacySecret('LumoCourierApp/lumo_mssql')

/**
 * Makes the desktop record's settings current; "Unknown" changes nothing. A record
 * that cannot be mapped fails before any credential is read.
 */
export async function importLegacySettings(system: string, settings: OldSettings): Promise<void> {
  if (!isKnownLegacySoftware(system)) return
  const next = legacySettingsOf(system, settings)
  const pharmacy = next.pharmacy.settings
  if ('database' in pharmacy) pharmacy.database.password = await databasePassword()
  next.courier.apiKey = await courierApiKey()
  AppSettings.setCurrent(next)
}

/** Makes the tray record's settings current. */
export async function importLegacyTraySettings(settings: OldLumoTraySettings): Promise<void> {
  const next = legacyTraySettingsOf(settings)
  next.courier.apiKey = await courierApiKey()
  AppSettings.setCurrent(next)
}
