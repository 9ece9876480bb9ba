// PrimeRx: orders come in through import.csv into table `prime`; the board reads,
// edits and books them here, and can have the backend import the file at once.
import type { PrimeRXPharmacySettings } from '../settings/model'
import { AppSettings } from '../settings/app-settings'
import { getAppDb } from '../courier/app-db'
import type { PrimeOrderRecord } from '../courier/order-rows'
import { twoDigits } from '../shell/clock-text'
import * as commands from '../shell/commands'
import {
  BoardPlugin,
  boardCourierOrder,
  boardOrder,
  notConfiguredRecord,
  storedOrder,
  type BoardTable,
} from './board-plugin'
import { type PharmacyOrder } from './plugin'
import { succeeded, type PluginResult } from '../courier/pharmacy-records'

/** "03/07/2025, 2:05:09 pm" in local time. */
export function importTimeText(at: Date): string {
  const hour = at.getHours() % 12 || 12
  const half = at.getHours() < 12 ? 'am' : 'pm'
  const date = `${twoDigits(at.getMonth() + 1)}/${twoDigits(at.getDate())}/${at.getFullYear()}`
  return `${date}, ${hour}:${twoDigits(at.getMinutes())}:${twoDigits(at.getSeconds())} ${half}`
}

const primeTable = (): BoardTable<PrimeOrderRecord> => {
  const db = getAppDb()
  return {
    byStatus: async (status) => (status === undefined ? [] : db.fetchPrimeOrdersByStatus(status)),
    listByStatus: async (status) => (status === undefined ? [] : db.listPrimeOrdersByStatus(status)),
    byIds: (ids) => db.fetchPrimeOrdersByIds(ids),
    byId: (id) => db.fetchPrimeOrderById(id),
    update: (record, verbose) => db.updatePrimeOrderObject(record, verbose),
    markInProgress: (tracking, priceSet, id) => db.markPrimeOrderInProgress(tracking, priceSet, id),
    setStatus: (status, id) => db.updatePrimeOrderStatus(status, id),
    sync: commands.syncPrimeOrders,
    clearCanceled: commands.clearCanceledPrimeOrders,
  }
}

export class PrimeRXPlugin extends BoardPlugin<PrimeOrderRecord, PrimeRXPharmacySettings> {
  readonly id = 'PrimeRX'
  readonly name = 'Prime RX'
  protected readonly texts = { label: 'Prime RX', idName: 'OrderID', lowerName: 'prime rx' }

  getSearchLabel = () => 'Prime RX'
  protected table = primeTable
  protected startWatcher = commands.restartWatcher

  async processCSVFiles(): Promise<PluginResult<string>> {
    const settings = this.settings
    if (!settings) return notConfiguredRecord('Settings must be initialized before processing CSV files')
    this.log(`Starting to process CSV files from: ${settings.primeImportPath}`)
    const { company, address1, suite, city, state, zipCode, contact, phoneNumber } = AppSettings.current.location
    const { defaultPriceLevelId, defaultPriceLevelString } = settings.locationDefaults
    const args = {
      filePath: `${settings.primeImportPath}\\import.csv`,
      locationData: { company, address1, suite, city, state, zipCode, contact, phoneNumber },
      defaultData: { defaultPriceLevelId, defaultPriceLevelString },
      addNewLine: settings.createNewLine,
      verboseLogging: settings.verboseLogging,
    }
    const startedAt = importTimeText(new Date())
    // The command refuses a missing argument, as it refuses an absent createNewLine.
    await commands.processCsvFiles(args as Parameters<typeof commands.processCsvFiles>[0])
    this.log(`Successfully processed CSV files at: ${startedAt}`)
    return succeeded(startedAt)
  }

  protected courierOrder(order: PharmacyOrder) {
    return boardCourierOrder(order, order.notes)
  }

  protected toPharmacyOrder(r: PrimeOrderRecord): PharmacyOrder {
    return boardOrder(r, {
      orderId: r.orderId,
      notes: r.notes,
      collectionLocation: { ...r.collectionLocation },
      deliveryLocation: { ...r.deliveryLocation },
    })
  }

  protected toRecord(o: PharmacyOrder, stored: PrimeOrderRecord | null): PrimeOrderRecord {
    return { orderId: o.orderId, ...storedOrder(o, stored), notes: o.notes }
  }
}
