// The one interface behind which every pharmacy system is reached, and the
// records that cross it.
import type { StoredSettings } from '../settings/model'
import type { CourierOrder } from '../shipping/courier-order'

export type PluginErrorType = 'connection' | 'notFound' | 'validation' | 'unknown'
export type PluginError = { type: PluginErrorType; message: string }

export type PluginResult<T = undefined> = { status: 'success'; data: T } | { status: 'error'; error: PluginError }

export const succeeded = <T>(data: T): PluginResult<T> => ({ status: 'success', data })
export const failed = (type: PluginErrorType, message: string): PluginResult<never> => ({
  status: 'error',
  error: { type, message },
})

export const notInitialized = () => failed('connection', 'Plugin not initialized')

export type CustomerData = {
  firstName: string
  lastName: string
  address: string
  city: string
  state: string
  zipCode: string
  phone: string
  email: string
  company: string
  pharmacyReferenceId?: string
  searchedValue: string
  metadata?: Record<string, unknown>
}

export type ShipmentInfo = { serviceType: string; order: Record<string, unknown>; extra: string[] }

export const OrderTabStatus = {
  New: 'new',
  InProgress: 'in_progress',
  Delivered: 'delivered',
  Canceled: 'canceled',
} as const
export type OrderTabStatus = (typeof OrderTabStatus)[keyof typeof OrderTabStatus]

export type PharmacyLocation = {
  contactName: string
  companyName: string
  addressLine1: string
  addressLine2: string
  city: string
  state: string
  postalCode: string
  country: string
  email: string
  phone: string
  comments: string
  category: string
  latitudeLongitude: string
}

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

export type PriceSetRef = { id: string; text: string }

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
