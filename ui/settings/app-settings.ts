// The page's one holder of the settings in use: loaded at start, saved by the
// setup screens, and the adapter of the selected system activated after each.
import { ref, toRaw } from 'vue'
import { restartWatcher, restartWorker } from '../shell/commands'
import { defaultSettings, type StoredSettings } from './model'
import { loadSettings, saveSettings, storePreviousVersion } from './settings-file'
import { softwareLabel } from './software'

export type ActivationError = { type: string; message: string }
export type LoadOutcome = { success: true } | { success: false; error: ActivationError }
/** A resolved failure always means the files were written and only the adapter failed. */
export type SaveOutcome = { success: true } | { success: false; saved: true; error: ActivationError }
/** Brings up the selected system's adapter; the adapters sit above the settings, so start-up hands it in. */
export type Activation = (settings: StoredSettings, options?: { cleanupExisting?: boolean }) => Promise<LoadOutcome>

let activate: Activation = () => Promise.resolve({ success: true })

const current = ref<StoredSettings>(defaultSettings())
// The system the settings file holds, as far as this page knows.
let storedSelection: string | undefined

// The backend chose its poller and watcher from the file at start; a new system needs both anew.
function restartBackgroundWork(): void {
  const logFailure = (what: string) => (err: unknown) => console.error(`${what} failed:`, err)
  restartWorker().catch(logFailure('Restarting the background worker'))
  restartWatcher().catch(logFailure('Restarting the folder watcher'))
}

export const AppSettings = {
  get current(): StoredSettings {
    return current.value
  },
  isFirstTime: true,
  previousVersion: '0.0.0' as string | undefined,

  activateWith(activation: Activation): void {
    activate = activation
  },

  /** Keeps that very object (made reactive), not a copy. */
  setCurrent(settings: StoredSettings): void {
    current.value = settings
  },

  resetCurrent(): void {
    this.setCurrent(defaultSettings())
  },

  async load(): Promise<LoadOutcome> {
    const loaded = await loadSettings()
    this.isFirstTime = loaded.isFirstTime
    this.previousVersion = loaded.previousVersion
    this.setCurrent(loaded.settings)
    storedSelection = loaded.isFirstTime ? undefined : loaded.settings.pharmacy.currentSelection
    if (loaded.isFirstTime) {
      console.info('First-time setup detected, skipping plugin initialization')
      return { success: true }
    }
    const outcome = await activate(current.value)
    return outcome.success ? { success: true } : { success: false, error: outcome.error }
  },

  async save(): Promise<SaveOutcome> {
    const settings = toRaw(current.value)
    await saveSettings(settings)
    this.isFirstTime = false
    const selection = settings.pharmacy.currentSelection
    if (selection !== storedSelection) {
      storedSelection = selection
      restartBackgroundWork()
    }
    const outcome = await activate(current.value, { cleanupExisting: true })
    if (outcome.success) return outcome
    const message = `Settings saved, but ${softwareLabel(selection)} could not be initialised: ${outcome.error.message}`
    return { success: false, saved: true, error: { ...outcome.error, message } }
  },

  isValid(): boolean {
    if (this.isFirstTime) return false
    const selection: unknown = current.value.pharmacy.currentSelection
    return typeof selection === 'string' && selection !== ''
  },

  async setDefaultService(priceSetId: unknown): Promise<void> {
    current.value.defaults ??= { defaultService: priceSetId }
    current.value.defaults.defaultService = priceSetId
    await this.save()
  },

  getDefaultService(): unknown {
    return current.value.defaults?.defaultService ?? ''
  },

  isDefaultService(priceSetId: unknown): boolean {
    const chosen = current.value.defaults?.defaultService
    if (chosen === undefined || chosen === null || chosen === '') return false
    return chosen === priceSetId
  },

  setVersion(version: string): Promise<void> {
    this.previousVersion = version
    return storePreviousVersion(version)
  },
}
