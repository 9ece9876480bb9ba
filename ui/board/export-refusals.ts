// Delivered PrimeRx orders whose line export.csv can never take: they stay In
// Progress and the backend names them at every pass, so the staff are told of
// each once, for as long as the page runs.
import { toast } from '../components/toast'
import type { ExportRefusedPayload } from '../shell/events'

export const exportRefusedText = (orderId: string, reason: string) =>
  `Order ${JSON.stringify(orderId)} was delivered, but it cannot be written to export.csv: ${reason}. ` +
  'It stays in In Progress, and PrimeRX is not told of the delivery: record it there by hand.'

export function exportRefusalNotice() {
  const told = new Set<string>()
  return ({ orders }: ExportRefusedPayload) => {
    for (const { orderId, reason } of orders ?? []) {
      if (told.has(orderId)) continue
      told.add(orderId)
      toast.error(exportRefusedText(orderId, reason))
    }
  }
}

/** The page's one notice, so a board shown again does not tell again. */
export const tellExportRefused = exportRefusalNotice()
