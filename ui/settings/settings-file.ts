// Reading and writing the settings: the file "settings.json" through the shell's
// store, the secrets through the credential store.
import { getPioneerVendorKey } from '../shell/pioneer-vendor-key'
import { loadStore, type Store } from '../shell/store'
import {
  courierKeyCredential,
  getCredential,
  getCredentialService,
  pharmacySecrets,
  setCredential,
} from './credentials'
import { mergeWithDefaults } from './merge'
import { defaultLocationDefaults, defaultSettings, type StoredLocationDefaults, type StoredSettings } from './model'
import { isSoftwareId, type SoftwareId } from './software'
import { toStoredSettings } from './stored-form'

let store: Promise<Store> | undefined

/** Opens the store at the first call; a failed open is tried again at the next call. */
export function getSettingsStore(): Promise<Store> {
  store ??= loadStore('settings.json', { autoSave: false, defaults: {} }).catch((err: unknown) => {
    store = undefined
    throw err
  })
  return store
}

/** Written to the file at once, so that the update notice shows once per update. */
export async function storePreviousVersion(version: string): Promise<void> {
  const s = await getSettingsStore()
  await s.set('previousVersion', version)
  await s.save()
}

export type LoadedSettings = { settings: StoredSettings; isFirstTime: boolean; previousVersion?: string }

// What a loaded record gets beyond its stored keys and its secret: the vendor key the
// build carries, and the board's location defaults when the file has none.
type FilledOnLoad = { vendorKey: boolean; locationDefaults: boolean }
const nothingFilled: FilledOnLoad = { vendorKey: false, locationDefaults: false }
const filledOnLoad: Record<SoftwareId, FilledOnLoad> = {
  Liberty: nothingFilled,
  Pioneer: nothingFilled,
  Database: nothingFilled,
  PioneerApi: { vendorKey: true, locationDefaults: false },
  ScriptPro: nothingFilled,
  CustomQR: nothingFilled,
  PrimeRX: { vendorKey: false, locationDefaults: true },
  ComputerRX: { vendorKey: false, locationDefaults: true },
}

function hasPharmacyRecord(stored: unknown): boolean {
  const pharmacy = (stored as { pharmacy?: { settings?: unknown } } | null | undefined)?.pharmacy
  return pharmacy !== undefined && pharmacy !== null && pharmacy.settings !== undefined && pharmacy.settings !== null
}

// Reads that need nothing of each other go out together: every answer waits for a turn
// of the page's event loop, which the first frames of a start keep busy. A failure is the
// one the reads one after another would have met: the first in order, not the first back.
async function together<T extends readonly unknown[]>(
  reads: readonly [...T],
): Promise<{ -readonly [K in keyof T]: Awaited<T[K]> }> {
  const settled = await Promise.allSettled(reads)
  const failed = settled.find((read): read is PromiseRejectedResult => read.status === 'rejected')
  if (failed) throw failed.reason
  return settled.map((read) => (read as PromiseFulfilledResult<unknown>).value) as {
    -readonly [K in keyof T]: Awaited<T[K]>
  }
}

export async function loadSettings(): Promise<LoadedSettings> {
  const [s, service] = await together([getSettingsStore(), getCredentialService()])
  const [stored, previousVersion] = await together([s.get<unknown>('settings'), s.get<string>('previousVersion')])
  if (!hasPharmacyRecord(stored)) return { settings: defaultSettings(), isFirstTime: true }

  const settings = mergeWithDefaults(stored)
  const pharmacy = settings.pharmacy
  const known = isSoftwareId(pharmacy.currentSelection)
  const slot = known ? pharmacySecrets[pharmacy.currentSelection] : null
  const filled = known ? filledOnLoad[pharmacy.currentSelection] : nothingFilled
  const [courierKey, pharmacySecret, vendorKey] = await together([
    getCredential(service, courierKeyCredential),
    slot && getCredential(service, slot.name),
    filled.vendorKey ? getPioneerVendorKey() : undefined,
  ])
  settings.courier.apiKey = courierKey ?? ''
  if (slot) slot.fill(pharmacy.settings, pharmacySecret ?? '')
  const record = pharmacy.settings as { apiKey?: string; locationDefaults?: StoredLocationDefaults }
  if (filled.vendorKey && vendorKey !== undefined) record.apiKey = vendorKey
  if (filled.locationDefaults) record.locationDefaults ??= defaultLocationDefaults()
  return { settings, isFirstTime: false, previousVersion }
}

export async function saveSettings(settings: StoredSettings): Promise<void> {
  // The stored form first: an unknown system fails before any secret is written.
  const stored = toStoredSettings(settings)
  const s = await getSettingsStore()
  const service = await getCredentialService()
  await setCredential(service, courierKeyCredential, settings.courier.apiKey)
  const slot = pharmacySecrets[settings.pharmacy.currentSelection]
  if (slot) await setCredential(service, slot.name, slot.read(settings.pharmacy.settings))
  await s.set('settings', stored)
  await s.save()
}
