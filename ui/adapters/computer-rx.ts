// ComputerRx: the backend imports one .TAB file per order into table `computer`;
// the board reads, edits and books them here. The order's comments stand for its
// notes and for both locations' comments.
import type { ComputerRXPharmacySettings } from '../settings/model'
import { getAppDb } from '../courier/app-db'
import type { ComputerOrderRecord } from '../courier/order-rows'
import * as commands from '../shell/commands'
import {
  BoardPlugin,
  boardCourierOrder,
  boardOrder,
  editedLocation,
  storedOrder,
  type BoardTable,
} from './board-plugin'
import type { PharmacyOrder } from './plugin'
import type { PharmacyLocation } from '../courier/pharmacy-records'

const computerTable = (): BoardTable<ComputerOrderRecord> => {
  const db = getAppDb()
  return {
    byStatus: async (status) => (status === undefined ? [] : db.fetchComputerOrdersByStatus(status)),
    listByStatus: async (status) => (status === undefined ? [] : db.listComputerOrdersByStatus(status)),
    byIds: (ids) => db.fetchComputerOrdersByIds(ids),
    byId: (id) => db.fetchComputerOrderById(id),
    update: (record, verbose) => db.updateComputerOrderObject(record, verbose),
    markInProgress: (tracking, priceSet, id) => db.markComputerOrderInProgress(tracking, priceSet, id),
    setStatus: (status, id) => db.updateComputerOrderStatus(status, id),
    sync: commands.syncComputerOrders,
    clearCanceled: commands.clearCanceledComputerOrders,
  }
}

const shownLocation = (location: PharmacyLocation, comments: string): PharmacyLocation => ({
  ...editedLocation(location, undefined),
  comments,
})

export class ComputerRXPlugin extends BoardPlugin<ComputerOrderRecord, ComputerRXPharmacySettings> {
  readonly id = 'ComputerRX'
  readonly name = 'Computer RX'
  protected readonly texts = { label: 'Computer RX', idName: 'Ticket Number', lowerName: 'computer rx' }

  getSearchLabel = () => ''
  protected table = computerTable
  protected startWatcher = commands.restartWatcher

  protected courierOrder(order: PharmacyOrder) {
    return boardCourierOrder(order, order.comments)
  }

  protected toPharmacyOrder(r: ComputerOrderRecord): PharmacyOrder {
    return boardOrder(r, {
      orderId: r.ticketNumber,
      notes: r.comments,
      collectionLocation: shownLocation(r.collectionLocation, r.comments),
      deliveryLocation: shownLocation(r.deliveryLocation, r.comments),
    })
  }

  // The board's notes are the comments again, so they are not written.
  protected toRecord(o: PharmacyOrder, stored: ComputerOrderRecord | null): ComputerOrderRecord {
    return { ticketNumber: o.orderId, ...storedOrder(o, stored), deliveryDate: stored?.deliveryDate ?? '' }
  }
}
