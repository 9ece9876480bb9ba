// The page-wide initialisation state: whether the user sees the first-run
// screens or the main screens.
import { readonly, ref } from 'vue'
import { toast } from '../components/toast'
import { initializeActivePlugin } from '../adapters/initialize'
import { pioneerRequests } from '../adapters/pioneer-api-client'
import { AppSettings } from '../settings/app-settings'
import { initAppDb } from '../courier/app-db'
import { getVersion } from '../shell/app-info'
import { errorMessage } from '../shell/error-message'
import { loadSetupScreen } from './setup-screen'

export type AppInitState = 'loading' | 'setup' | 'ready'

/** Build-time flags. */
export const appFlags = { forceSetup: false }

const state = ref<AppInitState>('loading')
const runningVersion = ref('')

function checkVersion(version: string): void {
  const previous = AppSettings.previousVersion
  if (!previous || previous === version) return
  toast.info('Application has been updated')
  AppSettings.setVersion(version).catch((err: unknown) => console.error('Could not record the version:', err))
}

async function initialize(): Promise<void> {
  state.value = 'loading'
  AppSettings.activateWith(initializeActivePlugin)
  try {
    await initAppDb(pioneerRequests)
    const loaded = await AppSettings.load()
    if (!loaded.success) {
      state.value = 'setup'
      console.error(loaded.error.message)
      toast.error(
        `Failed to initialize application with error message: ${loaded.error.message}. Please check your settings`,
      )
      return
    }
    // A first run's screens load while the version is read; a failed load is the screen's own to report.
    if (AppSettings.isFirstTime) loadSetupScreen().catch(() => undefined)
    runningVersion.value = await getVersion()
    checkVersion(runningVersion.value)
    state.value = AppSettings.isValid() && !appFlags.forceSetup ? 'ready' : 'setup'
  } catch (err) {
    console.error('Failed to initialize application:', err)
    toast.error(`Application failed to load: ${errorMessage(err)}. If this persists, please reinstall the application.`)
    state.value = 'setup'
  }
}

function completeSetup(): void {
  if (AppSettings.isValid()) state.value = 'ready'
}

export function useAppInit() {
  return { state: readonly(state), initialize, completeSetup }
}
