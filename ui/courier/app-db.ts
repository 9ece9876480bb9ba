// The page's one handle on the local database that it shares with the backend:
// the direct-ship shipment records and the board's `prime` and `computer` rows.
import type { CustomerData, PluginResult, PriceSetRef } from './pharmacy-records'
import type { PharmacySelection } from '../settings/model'
import { errorMessage } from '../shell/error-message'
import { loadDatabase, type ExecuteResult, type SqlDatabase } from '../shell/sql'
import {
  computerRowUpdate,
  listedColumns,
  mapComputerRow,
  mapPrimeRow,
  primeRowUpdate,
  type ComputerOrderRecord,
  type PrimeOrderRecord,
} from './order-rows'
import type { OrderStatus } from './order-status'
import {
  clearAttempt,
  clearAttempts,
  markBookedWithoutTracking,
  recordAttempt,
  standingAttempt,
  standingAttempts,
  type AttemptKey,
} from './courier-attempts'
import type { PioneerRequests } from './pioneer-shipment-add'
import { insertShipment, type CourierOrderAnswer } from './shipment-insert'

export type ObjectUpdate = { success: true; data: ExecuteResult } | { success: false; data: string }

const placeholders = (count: number) => Array(count).fill('?').join(',')

// A rejection of the SQL service is a plain text, which says nothing to a user.
const failureText = (err: unknown) => errorMessage(err, 'Failed to update order')

export class AppDb {
  private constructor(
    readonly _db: SqlDatabase,
    private readonly pioneer?: PioneerRequests,
  ) {}

  static async init(pioneer?: PioneerRequests): Promise<AppDb> {
    return new AppDb(await loadDatabase('sqlite:verudoraz-evoruduz.db'), pioneer)
  }

  /**
   * Records the order as booked under `software`, the active system's id. Nothing, or the
   * failure of the PioneerRx write-back (the row is written all the same).
   */
  insertShipment(
    order: CourierOrderAnswer,
    customer: CustomerData,
    pharmacy: PharmacySelection,
    software: string,
  ): Promise<PluginResult | undefined> {
    return insertShipment(this._db, this.pioneer, order, customer, pharmacy, software)
  }

  recordAttempt(key: AttemptKey, requestBody: string) {
    return recordAttempt(this._db, key, requestBody)
  }

  clearAttempt(id: number) {
    return clearAttempt(this._db, id)
  }

  clearAttempts(key: AttemptKey) {
    return clearAttempts(this._db, key)
  }

  markBookedWithoutTracking(id: number, courierOrderId: string) {
    return markBookedWithoutTracking(this._db, id, courierOrderId)
  }

  standingAttempts(pharmacySoftware?: string) {
    return standingAttempts(this._db, pharmacySoftware)
  }

  standingAttempt(key: AttemptKey) {
    return standingAttempt(this._db, key)
  }

  private async prime(where: string, values: unknown[]): Promise<PrimeOrderRecord[]> {
    return (await this._db.select(`SELECT * FROM prime WHERE ${where}`, values)).map(mapPrimeRow)
  }

  private async computer(where: string, values: unknown[]): Promise<ComputerOrderRecord[]> {
    return (await this._db.select(`SELECT * FROM computer WHERE ${where}`, values)).map(mapComputerRow)
  }

  // SQLite writes the whole list as one JSON text of rows as arrays: the service then
  // carries one value instead of an object per row that repeats every column's name.
  private async listed(table: string, key: string, status: OrderStatus): Promise<Record<string, unknown>[]> {
    const columns = [key, ...listedColumns]
    const [answer] = await this._db.select<{ rows: string }>(
      `SELECT json_group_array(json_array(${columns.join(', ')})) AS rows FROM ${table} WHERE status = ?`,
      [status],
    )
    return (JSON.parse(answer.rows) as unknown[][]).map((values) => {
      const row: Record<string, unknown> = {}
      for (let at = 0; at < columns.length; at++) row[columns[at]] = values[at]
      return row
    })
  }

  /** The orders of a status with only the listed columns. */
  async listPrimeOrdersByStatus(status: OrderStatus) {
    return (await this.listed('prime', 'order_id', status)).map(mapPrimeRow)
  }

  async listComputerOrdersByStatus(status: OrderStatus) {
    return (await this.listed('computer', 'ticket_number', status)).map(mapComputerRow)
  }

  fetchPrimeOrdersByStatus(status: OrderStatus) {
    return this.prime('status = ?', [status])
  }

  fetchComputerOrdersByStatus(status: OrderStatus) {
    return this.computer('status = ?', [status])
  }

  async fetchPrimeOrdersByIds(ids: string[]) {
    return ids.length ? this.prime(`order_id IN (${placeholders(ids.length)})`, ids) : []
  }

  async fetchComputerOrdersByIds(ids: string[]) {
    return ids.length ? this.computer(`ticket_number IN (${placeholders(ids.length)})`, ids) : []
  }

  async fetchPrimeOrderById(id: string) {
    return (await this.prime('order_id = ?', [id]))[0] ?? null
  }

  async fetchComputerOrderById(id: string) {
    return (await this.computer('ticket_number = ?', [id]))[0] ?? null
  }

  updatePrimeOrderStatus(status: OrderStatus, id: string) {
    return this._db.execute('UPDATE prime SET status = ? WHERE order_id = ?', [status, id])
  }

  updatePrimeOrderTrackingNumber(trackingNumber: string, id: string) {
    return this._db.execute('UPDATE prime SET tracking_number = ? WHERE order_id = ?', [trackingNumber, id])
  }

  updatePrimeOrderPriceSet(priceSetId: string, priceSetText: string, id: string) {
    return this._db.execute('UPDATE prime SET price_set_id = ?, price_set_text = ? WHERE order_id = ?', [
      priceSetId,
      priceSetText,
      id,
    ])
  }

  updateComputerOrderStatus(status: OrderStatus, ticket: string) {
    return this._db.execute('UPDATE computer SET status = ? WHERE ticket_number = ?', [status, ticket])
  }

  updateComputerOrderTrackingNumber(trackingNumber: string, ticket: string) {
    return this._db.execute('UPDATE computer SET tracking_number = ? WHERE ticket_number = ?', [trackingNumber, ticket])
  }

  updateComputerOrderPriceSet(priceSetId: string, priceSetText: string, ticket: string) {
    return this._db.execute('UPDATE computer SET price_set_id = ?, price_set_text = ? WHERE ticket_number = ?', [
      priceSetId,
      priceSetText,
      ticket,
    ])
  }

  // Tracking number, price set and status in one statement: a booked order is never
  // left New with a tracking number, which would let it be booked a second time.
  markPrimeOrderInProgress(trackingNumber: string, priceSet: PriceSetRef, id: string) {
    return this._db.execute(
      'UPDATE prime SET tracking_number = ?, price_set_id = ?, price_set_text = ?, status = 1 WHERE order_id = ?',
      [trackingNumber, priceSet.id, priceSet.text, id],
    )
  }

  markComputerOrderInProgress(trackingNumber: string, priceSet: PriceSetRef, ticket: string) {
    return this._db.execute(
      'UPDATE computer SET tracking_number = ?, price_set_id = ?, price_set_text = ?, status = 1 WHERE ticket_number = ?',
      [trackingNumber, priceSet.id, priceSet.text, ticket],
    )
  }

  /** Reports success whether or not a row had that ticket number. */
  async updateComputerOrderObject(record: ComputerOrderRecord, verbose: boolean): Promise<ObjectUpdate> {
    try {
      const { statement, values } = computerRowUpdate(record)
      return { success: true, data: await this._db.execute(statement, values) }
    } catch (err) {
      if (verbose) console.info('UpdateComputerOrder error: ', err)
      return { success: false, data: failureText(err) }
    }
  }

  async updatePrimeOrderObject(record: PrimeOrderRecord, verbose: boolean): Promise<ObjectUpdate> {
    try {
      const { statement, values } = primeRowUpdate(record)
      const result = await this._db.execute(statement, values)
      if (!result?.rowsAffected) throw new Error(`Update failed: no order found with id ${record.orderId}`)
      return { success: true, data: result }
    } catch (err) {
      if (verbose) console.info('updatePrimeOrder error: ', err)
      return { success: false, data: failureText(err) }
    }
  }
}

let instance: AppDb | undefined

/** Opens the database and keeps it as the page's instance, replacing any earlier one. */
export async function initAppDb(pioneer?: PioneerRequests): Promise<void> {
  instance = await AppDb.init(pioneer)
}

export function getAppDb(): AppDb {
  if (!instance) throw new Error('AppDb is not initialized.')
  return instance
}
