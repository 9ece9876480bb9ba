// The predecessor's three order stores: how each is previewed and imported into the
// local database, and what the user is told about it.
import { toast } from '../../components/toast'
import type { LegacyImportPreview, LegacyImportResult, SettingsError } from '../../shell/command-records'
import {
  migrateLegacyComputerRxOrders,
  migrateLegacyPioneerOrders,
  migrateLegacyPrimeRxOrders,
  previewLegacyComputerRxOrdersImport,
  previewLegacyPioneerOrdersImport,
  previewLegacyPrimeRxOrdersImport,
  type CommandResponse,
} from '../../shell/commands'
import { isError } from '../../shell/result'

export type LegacyOrderStore = {
  /** The system whose settings bring this store along. */
  system: 'PioneerApi' | 'PrimeRX' | 'ComputerRX'
  /** The name in the store's texts. */
  name: string
  preview: () => Promise<CommandResponse<LegacyImportPreview, SettingsError>>
  migrate: () => Promise<CommandResponse<LegacyImportResult, SettingsError>>
  completed: (result: LegacyImportResult) => string
}

/** In the order the previews run and the panels show. */
export const legacyOrderStores: readonly LegacyOrderStore[] = [
  {
    system: 'PioneerApi',
    name: 'Pioneer API',
    preview: previewLegacyPioneerOrdersImport,
    migrate: migrateLegacyPioneerOrders,
    completed: (r) =>
      `Pioneer API orders import complete: ${r.insertedRows} inserted, ${r.skippedDuplicates} duplicates skipped`,
  },
  {
    system: 'PrimeRX',
    name: 'PrimeRX',
    preview: previewLegacyPrimeRxOrdersImport,
    migrate: migrateLegacyPrimeRxOrders,
    completed: (r) => `PrimeRX orders import complete: ${r.insertedRows}`,
  },
  {
    system: 'ComputerRX',
    name: 'ComputerRX',
    preview: previewLegacyComputerRxOrdersImport,
    migrate: migrateLegacyComputerRxOrders,
    completed: (r) => `ComputerRX orders import complete: ${r.insertedRows}`,
  },
]

export const orderStoreOf = (system: string) => legacyOrderStores.find((store) => store.system === system)

/** The muted second line of a preview panel. */
export function previewDetails(preview: LegacyImportPreview): string {
  let text = `${preview.alreadyImported} already found, `
  if (preview.parseErrors !== 0) text += `${preview.parseErrors} parse errors, `
  if (preview.skippedMissingFields !== 0) text += `${preview.skippedMissingFields} missing required fields. `
  return text
}

// Lines left out must not pass unnoticed behind a success.
function leftOut(result: LegacyImportResult): string | undefined {
  if (result.parseErrors === 0 && result.skippedMissingFields === 0) return undefined
  return `${result.parseErrors} lines could not be read, ${result.skippedMissingFields} skipped`
}

/** Imports the store of the system, if it has one, and says how it went. */
export async function importLegacyOrders(system: string): Promise<void> {
  const store = orderStoreOf(system)
  if (!store) return
  const answer = await store.migrate()
  if (isError(answer)) {
    toast.error(`Failed to import ${store.name} orders: ${answer.error.message ?? answer.error.type}`)
    return
  }
  if (!answer.data.foundFile) return
  const description = leftOut(answer.data)
  toast.info(store.completed(answer.data), description === undefined ? undefined : { description })
}
