// An import file that the backend's watcher keeps refusing: every change is sent
// as an event, and the standing reason can be asked for, so a board opened after
// the refusal still shows it. Only PrimeRx has one file that holds every new order.
import { getPrimeImportRefusal } from '../shell/commands'
import type { EventCarrying, ImportRefusalPayload } from '../shell/events'

export type ImportRefusalSource = {
  event: EventCarrying<ImportRefusalPayload>
  read: () => Promise<string | null>
  fileName: string
}

const sources: Record<string, ImportRefusalSource> = {
  PrimeRX: { event: 'prime-import-refusal', read: getPrimeImportRefusal, fileName: 'import.csv' },
}

export const importRefusalFor = (system: string): ImportRefusalSource | undefined => sources[system]

export const importRefusedText = (fileName: string, reason: string) =>
  `${fileName} cannot be read: ${reason}. New orders wait until it is corrected.`
