// The first run's screen: the legacy import when the predecessor's settings are
// found, the setup wizard otherwise.
import { ref } from 'vue'
import { AppSettings } from '../settings/app-settings'
import type { LegacySettingsDetection, OldLumoTraySettings, OldSettings } from '../shell/command-records'
import { detectOldSettings, detectOldSettingsLumoTray, type CommandResponse } from '../shell/commands'
import { isSuccess } from '../shell/result'

type Services = {
  appSettings?: Pick<typeof AppSettings, 'isFirstTime' | 'resetCurrent'>
  detectDesktop?: typeof detectOldSettings
  detectTray?: typeof detectOldSettingsLumoTray
}

// An error envelope counts as nothing found.
const foundSettings = <S>(envelope: CommandResponse<LegacySettingsDetection<S>, unknown>): S | null =>
  isSuccess(envelope) && envelope.data.found && envelope.data.settings != null ? envelope.data.settings : null

export function useFirstRun({
  appSettings = AppSettings,
  detectDesktop = detectOldSettings,
  detectTray = detectOldSettingsLumoTray,
}: Services = {}) {
  const mode = ref<'none' | 'importer' | 'setup'>('none')
  const software = ref<OldSettings | null>(null)
  const lumoTraySoftware = ref<OldLumoTraySettings | null>(null)

  /** A refused detection rejects and leaves the mode at 'none', which shows the wizard. */
  async function detect(): Promise<void> {
    // Settings that exist but could not be activated (an outage) are worked on, never reset by an import.
    if (!appSettings.isFirstTime) {
      mode.value = 'setup'
      return
    }
    const desktop = await detectDesktop()
    const tray = await detectTray()
    software.value = foundSettings(desktop)
    lumoTraySoftware.value = foundSettings(tray)
    mode.value = software.value !== null || lumoTraySoftware.value !== null ? 'importer' : 'setup'
  }

  function startFresh(): void {
    appSettings.resetCurrent()
    mode.value = 'setup'
  }

  return { mode, software, lumoTraySoftware, detect, startFresh }
}
