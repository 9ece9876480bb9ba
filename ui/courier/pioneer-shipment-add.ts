// Adds a booked courier order to its PioneerRx sale ("ShipmentAdd") and reads
// back the shipment ID that the backend later needs for the proof of delivery.
import type { CustomerData } from './pharmacy-records'
import { errorMessage } from '../shell/error-message'
import type { PioneerRequestHeaders } from '../shell/command-records'
import type { PioneerApiPharmacySettings } from '../settings/model'

export type PioneerParameter = { Name: string; Value: unknown }
export type PioneerPayload = { MethodName: string; Version: string; ParameterCollection: PioneerParameter[] }

/** The PioneerRx request helpers of the PioneerRx adapter, as the write-back uses them. */
export type PioneerRequests = {
  vendorKey(): Promise<string>
  headers(sharedKey: string, vendorKey: string): PioneerRequestHeaders | Promise<PioneerRequestHeaders>
  baseParameters(apiUser: string): PioneerParameter[]
  payload(methodName: string, parameters: PioneerParameter[]): PioneerPayload
  /** The answer body as text, whatever its status. */
  send(apiUrl: string, headers: PioneerRequestHeaders, payload: PioneerPayload, verbose: boolean): Promise<string>
}

export type ShipmentAddOutcome = { shipmentId: string } | { failure: string }

/** Never throws: every failure comes back as its text, so the caller can still record the order. */
export async function addPioneerShipment(
  pioneer: PioneerRequests,
  settings: PioneerApiPharmacySettings,
  customer: CustomerData,
  trackingNumber: string,
): Promise<ShipmentAddOutcome> {
  const verbose = settings.verboseLogging
  const saleTransactionId = customer.metadata?.saleTransactionId
  try {
    const headers = await pioneer.headers(settings.sharedKey ?? '', await pioneer.vendorKey())
    const parameters = [
      ...pioneer.baseParameters(settings.apiUser),
      { Name: 'ShipperName', Value: 'Lumo Overnight' },
      { Name: 'SaleTransactionID', Value: saleTransactionId },
      { Name: 'TrackingNumber', Value: trackingNumber },
    ]
    if (verbose)
      console.info(
        `Adding Sales Transaction Id: ${String(saleTransactionId)} and Tracking Number: ${trackingNumber} to Pioneer API`,
      )
    const answer = JSON.parse(
      await pioneer.send(settings.apiUrl, headers, pioneer.payload('ShipmentAdd', parameters), verbose),
    )
    const shipments: unknown = answer?.results?.[1] ?? []
    if (!Array.isArray(shipments) || shipments.length === 0) return { failure: 'No results were found' }
    if (verbose) console.info(`Shipment Info From Pioneer: ${JSON.stringify(shipments)}`)
    const shipmentId = (shipments[0] as { shipmentID?: unknown } | null)?.shipmentID
    if (typeof shipmentId !== 'string' && typeof shipmentId !== 'number') return { failure: 'No results were found' }
    return { shipmentId: String(shipmentId) }
  } catch (err) {
    return { failure: errorMessage(err) }
  }
}
