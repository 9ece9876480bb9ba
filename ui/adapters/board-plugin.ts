// What the two file-based systems' adapters share: the board's operations over one
// local table, the courier's record of a board order, and the not-configured answers.
import type { CourierLocation, CourierOrder } from '../courier/courier-order'
import type { ObjectUpdate } from '../courier/app-db'
import type { ComputerOrderRecord } from '../courier/order-rows'
import { OrderStatus, toOrderStatus } from '../courier/order-status'
import { errorMessage } from '../shell/error-message'
import type { ExecuteResult } from '../shell/sql'
import { type PharmacyOrder, type PharmacyPlugin } from './plugin'
import {
  failed,
  succeeded,
  type OrderTabStatus,
  type PharmacyLocation,
  type PluginResult,
  type PriceSetRef,
} from '../courier/pharmacy-records'
import { complete, isListed, listedOrder } from './listed-order'
import { logIfVerbose } from './verbose-log'

/** One system's table as the adapter reads and writes it, keyed by the order's id. */
export interface BoardTable<R> {
  byStatus(status: OrderStatus | undefined): Promise<R[]>
  /** Records of the listed columns only. */
  listByStatus(status: OrderStatus | undefined): Promise<R[]>
  byIds(ids: string[]): Promise<R[]>
  byId(id: string): Promise<R | null>
  update(record: R, verbose: boolean): Promise<ObjectUpdate>
  markInProgress(trackingNumber: string, priceSet: PriceSetRef, id: string): Promise<ExecuteResult>
  setStatus(status: OrderStatus, id: string): Promise<ExecuteResult>
  sync(): Promise<unknown>
  clearCanceled(): Promise<unknown>
}

/** The record that both `processCSVFiles` and `courierOrderOf` answer when there are no settings. */
export const notConfiguredRecord = (details: string) =>
  ({
    status: 'error',
    error: { status: 400, message: 'Plugin not configured', details },
  }) as unknown as PluginResult<never>

const notConfigured = () => failed('connection', 'Plugin not configured')
const noOrder = (id: string) => `no order found with id ${id}`

/** An empty declared value is no value; "12.50" is 12.5. */
const declaredValueOf = (text: string | undefined): number => (text === undefined || text === '' ? 0 : Number(text))

function courierLocation(location: PharmacyLocation, comments: string, email: string): CourierLocation {
  return {
    ContactName: location.contactName,
    CompanyName: location.companyName,
    AddressLine1: location.addressLine1,
    AddressLine2: location.addressLine2,
    City: location.city,
    State: location.state,
    PostalCode: location.postalCode,
    Country: location.country,
    Comments: comments,
    Email: email,
    Phone: location.phone,
    Category: '',
    LatitudeLongitude: '',
  }
}

/** `locationComments` is what both locations carry as their comments. */
export function boardCourierOrder(order: PharmacyOrder, locationComments: string): CourierOrder {
  return {
    RequestedBy: order.collectionLocation.companyName,
    Description: order.description,
    Comments: order.comments,
    ReferenceNumber: order.referenceNumber,
    PriceSet: order.priceSet.id,
    Refrigerated: order.refrigerated,
    DeclaredValue: declaredValueOf(order.declaredValue),
    CollectionLocation: courierLocation(order.collectionLocation, locationComments, ''),
    DeliveryLocation: courierLocation(order.deliveryLocation, locationComments, order.deliveryLocation.email),
    CollectionSignatureRequired: order.collectionSignatureRequired,
    DeliverySignatureRequired: order.deliverySignatureRequired,
    SuppressUserNotification: false,
  }
}

type Texts = {
  /** "Prime RX", "Computer RX" */
  label: string
  /** How the mark-in-progress line names the id: "OrderID", "Ticket Number". */
  idName: string
  /** "prime rx", "computer rx" */
  lowerName: string
}

export abstract class BoardPlugin<R, S extends { verboseLogging?: boolean }> implements PharmacyPlugin {
  abstract readonly id: string
  abstract readonly name: string
  readonly version = '1.0.0'
  settings: S | null = null

  protected abstract readonly texts: Texts
  abstract getSearchLabel(): string
  protected abstract table(): BoardTable<R>
  protected abstract toPharmacyOrder(record: R): PharmacyOrder
  /** The row to write for an edited order; `stored` gives what the board does not edit. */
  protected abstract toRecord(order: PharmacyOrder, stored: R | null): R
  protected abstract courierOrder(order: PharmacyOrder): CourierOrder
  protected abstract startWatcher(): Promise<unknown>

  protected log(message: string): void {
    logIfVerbose(this.settings ?? undefined, message)
  }

  async initialize(settings: unknown): Promise<PluginResult> {
    this.settings = settings as S
    await this.startWatcher()
    return succeeded(undefined)
  }

  async cleanup(): Promise<void> {
    this.settings = null
  }

  getSettingsComponent = () => this.texts.label

  async validateSettings(settings?: unknown): Promise<PluginResult<true>> {
    return settings ? succeeded(true as const) : failed('validation', `${this.texts.label} Settings not initialized.`)
  }

  /** The courier's record of an order, a listed one completed from its row first. */
  async courierOrderOf(order: PharmacyOrder): Promise<PluginResult<CourierOrder>> {
    if (!this.settings) return notConfiguredRecord('Settings must be initialized before creating an order')
    if (isListed(order)) {
      const stored = await this.table().byId(order.orderId)
      if (!stored) return failed('notFound', noOrder(order.orderId))
      complete(order, this.toPharmacyOrder(stored))
    }
    this.log(`Creating new order for reference number: ${order.referenceNumber}`)
    return succeeded(this.courierOrder(order))
  }

  async fetchOrdersByStatus(tab: OrderTabStatus): Promise<PluginResult<PharmacyOrder[]>> {
    return this.ordersOfTab(tab, false)
  }

  /** The orders of a tab as the board lists them; saving or booking one reads the rest. */
  async listOrdersByStatus(tab: OrderTabStatus): Promise<PluginResult<PharmacyOrder[]>> {
    return this.ordersOfTab(tab, true)
  }

  private async ordersOfTab(tab: OrderTabStatus, listed: boolean): Promise<PluginResult<PharmacyOrder[]>> {
    if (!this.settings) return notConfigured()
    this.log(`Fetching ${this.texts.label} orders with status: ${tab}`)
    const table = this.table()
    const status = toOrderStatus(tab)
    const records = await (listed ? table.listByStatus(status) : table.byStatus(status))
    this.log(`Found ${records.length} orders with status: ${tab}`)
    return succeeded(records.map((r) => (listed ? listedOrder(this.toPharmacyOrder(r)) : this.toPharmacyOrder(r))))
  }

  async fetchOrdersByIds(ids: string[]): Promise<PluginResult<PharmacyOrder[]>> {
    if (!this.settings) return failed('connection', 'plugin not configured')
    this.log(`Fetching ${this.texts.label} orders with ids: ${ids.join(',')}`)
    const records = await this.table().byIds(ids)
    this.log(`Found ${records.length} with ids: ${ids.join(',')}`)
    return succeeded(records.map((r) => this.toPharmacyOrder(r)))
  }

  async updateOrder(order: PharmacyOrder): Promise<PluginResult> {
    if (!this.settings) return notConfigured()
    this.log(`Updating ${this.texts.label} order: ${order.orderId}`)
    const table = this.table()
    const stored = await table.byId(order.orderId)
    if (isListed(order)) {
      if (!stored) return failed('validation', `Update failed: ${noOrder(order.orderId)}`)
      complete(order, this.toPharmacyOrder(stored))
    }
    const result = await table.update(this.toRecord(order, stored), this.settings.verboseLogging ?? false)
    if (!result.success) return failed('validation', result.data)
    this.log(`Successfully updated order: ${order.orderId}`)
    return succeeded(undefined)
  }

  async markOrderInProgress(
    id: string,
    trackingNumber: string,
    priceSet: PriceSetRef,
  ): Promise<PluginResult<PharmacyOrder>> {
    if (!this.settings) return notConfigured()
    this.log(`Marking ${this.texts.label} order in progress - ${this.texts.idName}: ${id}, Tracking: ${trackingNumber}`)
    const table = this.table()
    const written = await table.markInProgress(trackingNumber, priceSet, id)
    const stored = written.rowsAffected === 1 ? await table.byId(id) : null
    if (!stored) {
      this.log(`Failed to mark order in progress: ${id}`)
      return failed('connection', 'Failed to mark order in progress')
    }
    this.log(`Successfully marked order in progress: ${id} with tracking: ${trackingNumber}`)
    return succeeded(this.toPharmacyOrder(stored))
  }

  async cancelOrder(id: string): Promise<PluginResult> {
    if (!this.settings) return notConfigured()
    this.log(`Canceling ${this.texts.label} order: ${id}`)
    await this.table().setStatus(OrderStatus.Canceled, id)
    this.log(`Successfully canceled order: ${id}`)
    return succeeded(undefined)
  }

  async syncOrders(): Promise<PluginResult> {
    if (!this.settings) return notConfigured()
    this.log('Syncing delivered orders')
    await this.table().sync()
    return succeeded(undefined)
  }

  async cancelOrders(): Promise<PluginResult> {
    if (!this.settings) return notConfigured()
    this.log(`Canceling orders for ${this.texts.lowerName}`)
    try {
      await this.table().clearCanceled()
      return succeeded(undefined)
    } catch (err) {
      return failed('unknown', errorMessage(err, 'Unknown error'))
    }
  }
}

/** The ten fields the board edits, with the imported comments, category and coordinates kept. */
export const editedLocation = (edited: PharmacyLocation, stored: PharmacyLocation | undefined): PharmacyLocation => ({
  contactName: edited.contactName,
  companyName: edited.companyName,
  addressLine1: edited.addressLine1,
  addressLine2: edited.addressLine2,
  city: edited.city,
  state: edited.state,
  postalCode: edited.postalCode,
  country: edited.country,
  email: edited.email,
  phone: edited.phone,
  comments: stored?.comments ?? '',
  category: stored?.category ?? '',
  latitudeLongitude: stored?.latitudeLongitude ?? '',
})

/** What a `prime` and a `computer` row hold alike. */
export type StoredOrder = Omit<ComputerOrderRecord, 'ticketNumber'>
type ShownParts = Pick<PharmacyOrder, 'orderId' | 'notes' | 'collectionLocation' | 'deliveryLocation'>

/** A row as the board shows it; a stored empty declared value shows as "0". */
export const boardOrder = (r: StoredOrder, shown: ShownParts): PharmacyOrder => ({
  orderId: shown.orderId,
  createdDate: r.createdDate,
  description: r.description,
  rxList: r.rxList,
  comments: r.comments,
  referenceNumber: r.referenceNumber,
  declaredValue: r.declaredValue === '' ? '0' : r.declaredValue,
  refrigerated: r.refrigerated,
  deliverySignatureRequired: r.deliverySignatureRequired,
  collectionSignatureRequired: r.collectionSignatureRequired,
  notes: shown.notes,
  trackingNumber: r.trackingNumber,
  priceSet: { id: r.priceSet.id, text: r.priceSet.text },
  collectionLocation: shown.collectionLocation,
  deliveryLocation: shown.deliveryLocation,
  deliveryDate: r.deliveryDate,
})

/** The row of an edited order, as New; `stored` gives the imported values the board does not edit. */
export const storedOrder = (o: PharmacyOrder, stored: StoredOrder | null): StoredOrder => ({
  description: o.description,
  rxList: o.rxList,
  comments: o.comments,
  referenceNumber: o.referenceNumber,
  priceSet: { id: o.priceSet.id, text: o.priceSet.text },
  declaredValue: o.declaredValue,
  collectionLocation: editedLocation(o.collectionLocation, stored?.collectionLocation),
  deliveryLocation: editedLocation(o.deliveryLocation, stored?.deliveryLocation),
  collectionSignatureRequired: o.collectionSignatureRequired,
  deliverySignatureRequired: o.deliverySignatureRequired,
  refrigerated: o.refrigerated,
  suppressUserNotification: stored?.suppressUserNotification ?? '',
  trackingNumber: o.trackingNumber,
  status: OrderStatus.New,
  createdDate: o.createdDate,
  deliveryDate: o.deliveryDate,
})
