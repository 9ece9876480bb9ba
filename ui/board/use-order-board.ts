// The order board's four lists: loaded once, then kept current from the backend's
// events and from what the tabs report. Appends check the target list at the
// moment of appending, so no list ever holds an order twice.
//
// A list is replaced, never changed in place, and holds plain orders: a backlog of
// thousands is not made reactive field by field. The New tab makes the orders it
// shows reactive for its editor. Orders loaded from the tables carry only the listed
// columns; the adapter reads the rest of one when it is saved or booked.
//
// Lists that cannot be read are said to be so, never shown as empty: a failed
// first read leaves the lists unread (no counts), a failed later one keeps them.
// The next import tries again.
import { computed, ref, shallowRef, toRaw, type Ref } from 'vue'
import { type PharmacyOrder } from '../adapters/plugin'
import { OrderTabStatus } from '../courier/pharmacy-records'
import { usePharmacyPlugin } from '../adapters/use-pharmacy-plugin'
import { AppSettings } from '../settings/app-settings'
import {
  listenTo as shellListenTo,
  type DeliveredOrdersPayload,
  type OrderIdsPayload,
  type PageEvent,
  type PageEvents,
} from '../shell/events'
import { errorMessage } from '../shell/error-message'
import { isSuccess } from '../shell/result'
import { CourierApi } from '../courier/courier-api'
import type { PriceSet } from '../courier/courier-types'
import { boardEventsFor, deliveredKey, deliveredOrder } from './board-events'
import { tellExportRefused } from './export-refusals'
import { importRefusalFor, importRefusedText, type ImportRefusalSource } from './import-refusal'

export type BoardTabId = 'newOrders' | 'inProgressOrders' | 'deliveredOrders' | 'canceledOrders'

type Services = {
  plugin?: ReturnType<typeof usePharmacyPlugin>
  courierApi?: Pick<typeof CourierApi, 'getZipCodes' | 'getServiceLevels'>
  listenTo?: typeof shellListenTo
  appSettings?: Pick<typeof AppSettings, 'current'>
}

const allStatuses = [OrderTabStatus.New, OrderTabStatus.InProgress, OrderTabStatus.Delivered, OrderTabStatus.Canceled]
export const ordersUnreadText = (reason: string) => `The orders could not be read: ${reason}`

const holds = (list: PharmacyOrder[], id: string) => list.some((o) => o.orderId === id)

function appendAbsent(list: Ref<PharmacyOrder[]>, orders: PharmacyOrder[]) {
  const present = new Set(list.value.map((o) => o.orderId))
  const added = orders.filter((o) => !present.has(o.orderId) && present.add(o.orderId))
  if (added.length > 0) list.value = [...list.value, ...added]
}

const replaceAt = (list: PharmacyOrder[], at: number, order: PharmacyOrder) =>
  list.map((o, i) => (i === at ? order : o))

function removeIds(list: Ref<PharmacyOrder[]>, ids: Iterable<string>) {
  const gone = new Set(ids)
  if (list.value.some((o) => gone.has(o.orderId))) list.value = list.value.filter((o) => !gone.has(o.orderId))
}

export function useOrderBoard({
  plugin = usePharmacyPlugin(),
  courierApi = CourierApi,
  listenTo = shellListenTo,
  appSettings = AppSettings,
}: Services = {}) {
  const newOrders = shallowRef<PharmacyOrder[]>([])
  const inProgress = shallowRef<PharmacyOrder[]>([])
  const delivered = shallowRef<PharmacyOrder[]>([])
  const canceled = shallowRef<PharmacyOrder[]>([])
  const zipCodes = ref<string[]>([])
  const priceSets = ref<PriceSet[]>([])
  /** Why the orders could not be read, as the staff read it; null once they are. */
  const readFailure = ref<string | null>(null)
  /** True while no read of the four lists has succeeded since one failed. */
  const unread = ref(false)
  const importNotice = ref<string | null>(null)

  const counted = (list: PharmacyOrder[]) => (unread.value ? undefined : list.length)
  const tabs = computed(() => [
    { id: 'newOrders' as const, label: 'New Orders', count: counted(newOrders.value) },
    { id: 'inProgressOrders' as const, label: 'In Progress Orders', count: counted(inProgress.value) },
    { id: 'deliveredOrders' as const, label: 'Delivered Orders', count: counted(delivered.value) },
    { id: 'canceledOrders' as const, label: 'Canceled Orders', count: counted(canceled.value) },
  ])

  // Canceled ids whose rows could not be fetched; asked for again with the next event.
  let unfetchedCanceled: string[] = []
  const unsubscribes: Array<() => void> = []
  let stopped = false
  let markLoaded!: () => void
  // Events that come while the lists load wait for them, in the order they came.
  const loaded = new Promise<void>((resolve) => (markLoaded = resolve))

  function onDelivered({ orders }: DeliveredOrdersPayload) {
    for (const record of orders ?? []) {
      const id = deliveredKey(record)
      removeIds(inProgress, [id])
      const at = delivered.value.findIndex((o) => o.orderId === id)
      if (at < 0) appendAbsent(delivered, [deliveredOrder(record)])
      else
        delivered.value = replaceAt(delivered.value, at, {
          ...delivered.value[at],
          deliveryDate: record.deliveryDate as string,
        })
    }
  }

  async function onCanceled({ orderIds }: OrderIdsPayload) {
    const ids = orderIds ?? []
    removeIds(inProgress, ids)
    const wanted = [...new Set([...unfetchedCanceled, ...ids])].filter((id) => !holds(canceled.value, id))
    unfetchedCanceled = []
    if (wanted.length === 0) return
    let fetchFailed = true
    try {
      const fetched = await plugin.fetchOrdersByIds(wanted)
      fetchFailed = plugin.error.value !== null
      appendAbsent(canceled, fetched)
    } finally {
      if (fetchFailed) unfetchedCanceled.push(...wanted.filter((id) => !holds(canceled.value, id)))
    }
  }

  function onDeliveredDeleted({ orderIds }: OrderIdsPayload) {
    removeIds(delivered, orderIds ?? [])
  }

  // The adapter answers its own failures in `error`; the database's reject.
  async function readLists(statuses: OrderTabStatus[]): Promise<PharmacyOrder[][] | null> {
    try {
      const lists = await Promise.all(statuses.map((s) => plugin.listOrdersByStatus(s)))
      const failure = plugin.error.value
      if (failure === null) return ((readFailure.value = null), lists)
      readFailure.value = ordersUnreadText(failure)
    } catch (err) {
      readFailure.value = ordersUnreadText(errorMessage(err))
    }
    return null
  }

  async function onProcessed() {
    if (unread.value) return loadOrders()
    const [fresh] = (await readLists([OrderTabStatus.New])) ?? [[]]
    appendAbsent(newOrders, fresh)
  }

  function showImportRefusal(source: ImportRefusalSource, reason: string | null) {
    importNotice.value = reason ? importRefusedText(source.fileName, reason) : null
  }

  function handled<T>(name: string, handler: (payload: T) => unknown) {
    return async (payload: T) => {
      await loaded
      if (stopped) return
      try {
        await handler(payload)
      } catch (err) {
        console.error(`The board could not handle ${name}:`, err)
      }
    }
  }

  async function hear<E extends PageEvent>(name: E, handler: (payload: PageEvents[E]) => unknown) {
    const unsubscribe = await listenTo(name, handled(name, handler))
    if (stopped) unsubscribe()
    else unsubscribes.push(unsubscribe)
  }

  async function subscribe() {
    const events = boardEventsFor(appSettings.current.pharmacy.currentSelection)
    if (!events) return
    await hear(events.delivered, onDelivered)
    await hear(events.deliveredDeleted, onDeliveredDeleted)
    await hear(events.canceled, onCanceled)
    await hear(events.processed, onProcessed)
    if (events.exportRefused) await hear(events.exportRefused, tellExportRefused)
    const refusal = importRefusalFor(appSettings.current.pharmacy.currentSelection)
    if (refusal) await hear(refusal.event, ({ reason }) => showImportRefusal(refusal, reason))
  }

  async function loadImportRefusal() {
    const refusal = importRefusalFor(appSettings.current.pharmacy.currentSelection)
    if (!refusal) return
    try {
      const reason = await refusal.read()
      if (!stopped) showImportRefusal(refusal, reason)
    } catch (err) {
      console.error('The board could not ask whether the import file is refused:', err)
    }
  }

  async function loadCourierLists() {
    const [zips, levels] = await Promise.all([courierApi.getZipCodes(), courierApi.getServiceLevels()])
    if (isSuccess(zips) && Array.isArray(zips.data)) zipCodes.value = zips.data
    if (isSuccess(levels)) priceSets.value = levels.data
  }

  async function loadOrders() {
    const lists = await readLists(allStatuses)
    if (stopped) return
    unread.value = lists === null
    if (!lists) return
    const [fresh, booked, done, dropped] = lists
    newOrders.value = fresh
    inProgress.value = booked
    delivered.value = done
    canceled.value = dropped
  }

  /** Subscribes first, so that nothing the backend reports while the lists load is missed. */
  async function start() {
    try {
      await subscribe()
      await Promise.all([loadCourierLists(), loadOrders(), loadImportRefusal()])
    } finally {
      markLoaded()
    }
  }

  function stop() {
    stopped = true
    for (const unsubscribe of unsubscribes.splice(0)) unsubscribe()
  }

  return {
    newOrders,
    inProgress,
    delivered,
    canceled,
    zipCodes,
    priceSets,
    readFailure,
    unread,
    importNotice,
    tabs,
    start,
    stop,
    orderCreated({ movedOrder }: { movedOrder: PharmacyOrder }) {
      removeIds(newOrders, [movedOrder.orderId])
      appendAbsent(inProgress, [movedOrder])
    },
    orderCanceled({ order }: { order: PharmacyOrder }) {
      removeIds(newOrders, [order.orderId])
      appendAbsent(canceled, [toRaw(order)])
    },
    orderUpdated({ order }: { order: PharmacyOrder }) {
      const at = newOrders.value.findIndex((o) => o.orderId === order.orderId)
      if (at >= 0) newOrders.value = replaceAt(newOrders.value, at, { ...toRaw(order) })
    },
    cleared() {
      canceled.value = []
    },
  }
}
