// The legacy import screen's logic: which records were found, the order-store
// previews run at mount, and the import of the chosen record with its orders.
import { computed, onMounted, reactive, ref } from 'vue'
import { toast } from '../../components/toast'
import type { LegacyImportPreview, OldLumoTraySettings, OldSettings } from '../../shell/command-records'
import { restartWatcher as restartFolderWatcher } from '../../shell/commands'
import { errorMessage } from '../../shell/error-message'
import { isSuccess } from '../../shell/result'
import { importLegacyOrders, legacyOrderStores, type LegacyOrderStore } from './legacy-orders'
import { legacySoftwareName, legacyTraySoftwareName } from './legacy-mapping'
import { importLegacySettings, importLegacyTraySettings } from './legacy-settings'

export const ImportSource = {
  Both: 'Software & Lumo Tray Software',
  SoftwareOnly: 'Software',
  LumoTrayOnly: 'Lumo Tray Software',
  NoneFound: 'None Found',
} as const
export type ImportSource = (typeof ImportSource)[keyof typeof ImportSource]

export type ImportChoice = 'software' | 'lumoTray'

export type PreviewPanel = {
  store: LegacyOrderStore
  checking: boolean
  error: string
  preview: LegacyImportPreview | undefined
}

export type ImportSettingsProps = { software: OldSettings | null; lumoTraySoftware: OldLumoTraySettings | null }

function sourceOf(props: ImportSettingsProps): ImportSource {
  if (props.software && props.lumoTraySoftware) return ImportSource.Both
  if (props.software) return ImportSource.SoftwareOnly
  if (props.lumoTraySoftware) return ImportSource.LumoTrayOnly
  return ImportSource.NoneFound
}

async function runPreview(panel: PreviewPanel): Promise<void> {
  panel.checking = true
  const failed = (message: string) => `Unable to preview legacy ${panel.store.name} orders: ${message}`
  try {
    const answer = await panel.store.preview()
    if (isSuccess(answer)) panel.preview = answer.data
    else panel.error = failed(answer.error.message ?? answer.error.type)
  } catch (err) {
    panel.error = failed(errorMessage(err))
  } finally {
    panel.checking = false
  }
}

type Services = {
  importDesktop?: typeof importLegacySettings
  importTray?: typeof importLegacyTraySettings
  importOrders?: typeof importLegacyOrders
  orderStores?: readonly LegacyOrderStore[]
  restartWatcher?: typeof restartFolderWatcher
}

export function useImportSettings(
  props: ImportSettingsProps,
  onImported: () => void,
  {
    importDesktop = importLegacySettings,
    importTray = importLegacyTraySettings,
    importOrders = importLegacyOrders,
    orderStores = legacyOrderStores,
    restartWatcher = restartFolderWatcher,
  }: Services = {},
) {
  // The host sets the records once, so the layout never changes.
  const source = sourceOf(props)
  const softwareName = props.software ? legacySoftwareName(props.software) : 'Unknown'
  const traySoftwareName = props.lumoTraySoftware ? legacyTraySoftwareName(props.lumoTraySoftware) : 'Unknown'

  const importChoice = ref<ImportChoice | null>(null)
  const importing = ref(false)

  const panels = reactive<PreviewPanel[]>(
    orderStores
      .filter((store) => store.system === softwareName || store.system === traySoftwareName)
      .map((store) => ({ store, checking: false, error: '', preview: undefined })),
  )

  onMounted(async () => {
    for (const panel of panels) await runPreview(panel)
  })

  const nameOf = (choice: ImportChoice) => (choice === 'software' ? softwareName : traySoftwareName)

  const sourceToImport = computed<ImportChoice | null>(() => {
    if (source === ImportSource.Both) return importChoice.value
    if (source === ImportSource.SoftwareOnly) return 'software'
    if (source === ImportSource.LumoTrayOnly) return 'lumoTray'
    return null
  })

  // A record of a system this version does not know would import nothing.
  const unknownSystem = computed(() => sourceToImport.value !== null && nameOf(sourceToImport.value) === 'Unknown')
  const canImport = computed(() => sourceToImport.value !== null && !unknownSystem.value && !importing.value)

  async function importFrom(choice: ImportChoice): Promise<void> {
    const system = nameOf(choice)
    if (choice === 'lumoTray') {
      await importTray(props.lumoTraySoftware!)
      // The watcher follows the stored settings; its failure changes nothing here.
      restartWatcher().catch(() => {})
    } else {
      await importDesktop(system, props.software!)
    }
    await importOrders(system)
  }

  /** A mapping that fails ends here and reaches the page's error handler. */
  async function importSettings(): Promise<void> {
    const choice = sourceToImport.value
    if (choice === null || !canImport.value) return
    importing.value = true
    try {
      await importFrom(choice)
    } finally {
      importing.value = false
    }
    toast.success('Settings imported')
    onImported()
  }

  return {
    source,
    softwareName,
    traySoftwareName,
    importChoice,
    importing,
    panels,
    unknownSystem,
    canImport,
    importSettings,
  }
}
