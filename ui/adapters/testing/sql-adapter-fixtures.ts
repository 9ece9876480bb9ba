// Shared pieces of the SQL Server adapters' tests: an order as the courier answers it
// and the log lines the adapter wrote.
import type { FakeShell } from '../../shell/testing/fake-shell'
import type { ShipmentInfo } from '../plugin'

export const bookedShipment = (extra: string[] = [], serviceType = 'Next Day'): ShipmentInfo => ({
  serviceType,
  order: { ID: 41, TrackingNumber: 'LUMO0001234', TotalCost: 12.5 },
  extra,
})

/** The bridge's log writes are not awaited by the adapters; let them land. */
export async function logLines(shell: FakeShell): Promise<string[]> {
  await new Promise((resolve) => setTimeout(resolve, 0))
  return shell.logs.map((line) => line.message)
}
