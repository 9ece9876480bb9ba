// The one interface behind which every pharmacy system is reached.
import type { StoredSettings } from '../settings/model'
import type { CourierOrder } from '../courier/courier-order'
import {
  failed,
  type CustomerData,
  type OrderTabStatus,
  type PharmacyLocation,
  type PluginResult,
  type PriceSetRef,
} from '../courier/pharmacy-records'

export const notInitialized = () => failed('connection', 'Plugin not initialized')

export type ShipmentInfo = { serviceType: string; order: Record<string, unknown>; extra: string[] }

export type PharmacyOrder = {
  orderId: string
  createdDate: string
  description: string
  rxList: string
  comments: string
  referenceNumber: string
  declaredValue: string
  refrigerated: boolean
  deliverySignatureRequired: boolean
  collectionSignatureRequired: boolean
  notes: string
  trackingNumber: string
  priceSet: PriceSetRef
  collectionLocation: PharmacyLocation
  deliveryLocation: PharmacyLocation
  deliveryDate: string
}

export type PluginContext = { settings: StoredSettings }

export interface PharmacyPlugin {
  readonly id: string
  readonly name: string
  readonly version: string
  initialize(settings: unknown, context: PluginContext): Promise<PluginResult>
  cleanup(): Promise<void>
  getSearchLabel(): string
  validateSettings(settings: unknown): Promise<PluginResult<true>>
  getSettingsComponent(): string
  // direct-ship systems
  searchCustomer?(query: string): Promise<PluginResult<CustomerData>>
  afterShipmentCreated?(shipment: ShipmentInfo, customer: CustomerData): Promise<PluginResult>
  // order-board systems
  processCSVFiles?(): Promise<PluginResult<string>>
  /** What the courier is sent to book a board order. */
  courierOrderOf?(order: PharmacyOrder): Promise<PluginResult<CourierOrder>>
  fetchOrdersByStatus?(status: OrderTabStatus): Promise<PluginResult<PharmacyOrder[]>>
  fetchOrdersByIds?(ids: string[]): Promise<PluginResult<PharmacyOrder[]>>
  /** As fetchOrdersByStatus with only what a board list shows; the adapter reads the rest when it saves or books one. */
  listOrdersByStatus?(status: OrderTabStatus): Promise<PluginResult<PharmacyOrder[]>>
  updateOrder?(order: PharmacyOrder): Promise<PluginResult>
  cancelOrder?(id: string): Promise<PluginResult>
  syncOrders?(): Promise<PluginResult>
  cancelOrders?(): Promise<PluginResult>
  markOrderInProgress?(id: string, trackingNumber: string, priceSet: PriceSetRef): Promise<PluginResult<PharmacyOrder>>
}
