// The settings screen's state: a copy of the current settings that reaches them
// only through Save, the section shown, and each system's record within a visit.
import { computed, reactive, ref } from 'vue'
import { toast } from '../components/toast'
import { getVersion } from '../shell/app-info'
import { errorMessage } from '../shell/error-message'
import { checkPharmacy, pharmacyForSystem } from '../setup/systems/pharmacy-rules'
import { AppSettings } from './app-settings'
import type { PharmacySelection, StoredSettings } from './model'
import { courierSchema, locationSchema, printerSchema, validateWithSchema, type ErrorMap } from './schemas'
import { isSoftwareId, type SoftwareId } from './software'

export type SettingsSection = 'pharmacy' | 'courier' | 'location' | 'printing' | 'updates'

// The section that shows each error map, in the order of the section buttons.
const sectionOfErrors = [
  ['pharmacy', 'pharmacy'],
  ['courier', 'courier'],
  ['location', 'location'],
  ['printing', 'printer'],
] as const

// What shows beside the spinner while a save waits on the system's own server.
const savingNotes: Record<SoftwareId, string> = {
  Liberty: '',
  Pioneer: '',
  Database: '',
  PioneerApi: '',
  ScriptPro: 'Connecting to SFTP server',
  CustomQR: '',
  PrimeRX: '',
  ComputerRX: '',
}

// The settings are plain data; a copy shares no nested record with the original.
const copyOf = (settings: StoredSettings): StoredSettings => JSON.parse(JSON.stringify(settings))

type Services = { appSettings?: typeof AppSettings; readVersion?: () => Promise<string> }

export function useSettingsView({ appSettings = AppSettings, readVersion = getVersion }: Services = {}) {
  const localSettings = reactive(copyOf(appSettings.current)) as StoredSettings
  const activeSection = ref<SettingsSection>('pharmacy')
  const isSaving = ref(false)
  const sectionErrors = reactive({
    courier: {} as ErrorMap,
    location: {} as ErrorMap,
    printer: {} as ErrorMap,
    pharmacy: {} as ErrorMap,
  })
  const settingsBySoftware = new Map<string, PharmacySelection['settings']>()
  const appVersion = ref('')

  // A version that cannot be read leaves the text empty.
  readVersion().then(
    (version) => (appVersion.value = version),
    () => {},
  )

  const selectedSystem = computed({
    get: () => localSettings.pharmacy.currentSelection as string,
    set: (id: string) => {
      const old = localSettings.pharmacy
      if (id === old.currentSelection) return
      if ((old.currentSelection as string) !== '') settingsBySoftware.set(old.currentSelection, old.settings)
      const remembered = settingsBySoftware.get(id)
      localSettings.pharmacy = remembered
        ? ({ currentSelection: id, settings: remembered } as PharmacySelection)
        : pharmacyForSystem(old, id as SoftwareId)
    },
  })

  const savingNote = computed(() => {
    const id = localSettings.pharmacy.currentSelection
    return isSaving.value && isSoftwareId(id) ? savingNotes[id] : ''
  })

  /** The sections holding a message of the last Save, which their buttons mark. */
  const failedSections = computed<SettingsSection[]>(() =>
    sectionOfErrors.filter(([, map]) => Object.keys(sectionErrors[map]).length > 0).map(([section]) => section),
  )

  function clearErrors(): void {
    for (const map of Object.values(sectionErrors)) for (const key of Object.keys(map)) delete map[key]
  }

  // Every section is checked, so that each shows its messages at once.
  function checkAll(): { passed: boolean; pharmacyPassed: boolean } {
    const general = [
      validateWithSchema(courierSchema, localSettings.courier, sectionErrors.courier),
      validateWithSchema(locationSchema, localSettings.location, sectionErrors.location),
      validateWithSchema(printerSchema, localSettings.printer, sectionErrors.printer),
    ]
    const pharmacyPassed = checkPharmacy(localSettings.pharmacy, sectionErrors.pharmacy)
    return { passed: pharmacyPassed && general.every(Boolean), pharmacyPassed }
  }

  async function handleSave(): Promise<void> {
    if (isSaving.value) return
    isSaving.value = true
    try {
      clearErrors()
      const { passed, pharmacyPassed } = checkAll()
      if (!passed) {
        toast.error('One or more validation errors occured')
        // A message in a closed section would go unseen: its section opens.
        if (!pharmacyPassed) activeSection.value = 'pharmacy'
        else if (!failedSections.value.includes(activeSection.value)) activeSection.value = failedSections.value[0]
        return
      }
      // Edits made while the save runs stay here for the next Save.
      appSettings.setCurrent(copyOf(localSettings))
      const outcome = await appSettings.save()
      // A resolved failure says itself that the settings were stored and only the pharmacy system failed.
      if (outcome.success) toast.success('Settings Saved')
      else toast.error(outcome.error.message)
    } catch (err) {
      toast.error(`Failed to save settings: ${errorMessage(err) || 'Unknown error'}`)
    } finally {
      isSaving.value = false
    }
  }

  return {
    localSettings,
    activeSection,
    isSaving,
    savingNote,
    sectionErrors,
    failedSections,
    selectedSystem,
    appVersion,
    handleSave,
  }
}
