// The New tab's booking runs: each ticked order, one after the other, through the
// one booking run over the board's own steps; its row records the answer, the board
// then moves it to In Progress and prints its label.
import { reactive, ref } from 'vue'
import type { PharmacyOrder } from '../adapters/plugin'
import type { usePharmacyPlugin } from '../adapters/use-pharmacy-plugin'
import { logIfVerbose } from '../adapters/verbose-log'
import { toast } from '../components/toast'
import type { printLabel } from '../label'
import type { AppSettings } from '../settings/app-settings'
import { isError } from '../shell/result'
import type { AppDb } from '../courier/app-db'
import { runBooking, type BookingProgress, type BookingSteps } from '../courier/booking-run'
import type { CourierApi } from '../courier/courier-api'
import { attemptNotice, boardAttemptKey, type CourierAttempt } from '../courier/courier-attempts'
import { boardTime } from './board-time'
import { toLabelData } from './order-label'
import { hasValidPhone } from './order-rules'

export type BoardBookingServices = {
  appSettings: Pick<typeof AppSettings, 'current'>
  plugin: Pick<
    ReturnType<typeof usePharmacyPlugin>,
    'currentPlugin' | 'updateOrder' | 'courierOrderOf' | 'markOrderInProgress'
  >
  courier: Pick<typeof CourierApi, 'createShipmentWithRecord'>
  appDb: () => Pick<AppDb, 'standingAttempts' | 'clearAttempts'>
  print: typeof printLabel
}

/** What the run needs of the tab: its list, the service area, and where a booked order goes. */
export type BoardBookingTab = {
  orders: () => PharmacyOrder[]
  inArea: (order: PharmacyOrder) => boolean
  moved: (order: PharmacyOrder) => void
}

/** An order booked with the courier; `moved` is the order as recorded In Progress. */
type BoardBooking = BookingProgress & { order: PharmacyOrder; tracking: string; moved: PharmacyOrder | null }

export function useBoardBooking(
  tab: BoardBookingTab,
  { appSettings, plugin, courier, appDb, print }: BoardBookingServices,
) {
  const createState = ref<'idle' | 'spinning'>('idle')
  const updatedAt = ref(boardTime(new Date()))
  const inRun = reactive(new Set<string>())
  // Booked with the courier and stopped at a later step: the next press resumes there,
  // so it never makes a second courier order.
  const held = reactive(new Map<string, BoardBooking>())
  // Booked without a tracking number and not recorded: unbookable while the board is open.
  const bookedUnsaved = reactive(new Set<string>())
  // The latest standing courier attempt of each order that has one.
  const attempts = ref(new Map<string, CourierAttempt>())
  const software = () => plugin.currentPlugin.value?.id ?? ''
  const switches = () => appSettings.current.pharmacy.settings as { verboseLogging?: boolean } | undefined
  const log = (message: string) => logIfVerbose(switches(), message)

  async function loadAttempts() {
    try {
      const standing = await appDb().standingAttempts(software())
      attempts.value = new Map(standing.map((a) => [a.orderRef, a]))
    } catch (err) {
      console.error('The standing courier attempts could not be read:', err)
    }
  }
  void loadAttempts()

  /** "may already be booked at the courier (attempt at 14:05)", or nothing. */
  const attemptNoticeOf = (order: PharmacyOrder) => {
    const attempt = attempts.value.get(order.orderId)
    return attempt ? attemptNotice(attempt) : ''
  }

  /** Not booked already, or booked and still to finish. */
  const mayBook = (order: PharmacyOrder) => !bookedUnsaved.has(order.orderId)
  const inRunNow = (order: PharmacyOrder) => inRun.has(order.orderId)

  // Still on the New list and not booked already: what a run may still book or finish.
  const stillNew = (order: PharmacyOrder) => tab.orders().some((o) => o.orderId === order.orderId) && mayBook(order)

  // Booked without a tracking number: kept as booked, so it is never booked again by accident.
  async function keepUntracked(order: PharmacyOrder, why: string): Promise<string> {
    const marked = await plugin.markOrderInProgress(order.orderId, '', order.priceSet).catch(() => null)
    if (marked) tab.moved({ ...marked, priceSet: order.priceSet })
    else bookedUnsaved.add(order.orderId)
    return why
  }

  /** The board's steps of the booking run: its row records the answer, the board then moves it. */
  const stepsOf = (order: PharmacyOrder): BookingSteps<BoardBooking> => ({
    standing: attempts.value.get(order.orderId) ?? null,
    book: async () => {
      if (order.declaredValue === '') order.declaredValue = '0'
      await plugin.updateOrder(order)
      const record = await plugin.courierOrderOf(order)
      if (typeof record === 'string') return record
      const key = boardAttemptKey(software(), order.orderId)
      const created = await courier.createShipmentWithRecord(record, switches()?.verboseLogging, key)
      if (isError(created)) {
        log(`Failed to create order: ${created.error.message}`)
        return created.error.courierOrderId ? keepUntracked(order, created.error.message) : created.error.message
      }
      const tracking = String(created.data.TrackingNumber)
      log(`Successfully created order with tracking number: ${tracking}`)
      return { order, tracking, moved: null, recorded: false, writtenBack: false }
    },
    record: async (b) => {
      try {
        const marked = await plugin.markOrderInProgress(order.orderId, b.tracking, order.priceSet)
        if (marked) b.moved = { ...marked, priceSet: order.priceSet }
      } catch (err) {
        console.error(`Order ${order.orderId} was booked as ${b.tracking} but could not be saved:`, err)
      }
      return b.moved ? null : `booked as ${b.tracking} but not saved`
    },
    clearAttempts: () => appDb().clearAttempts(boardAttemptKey(software(), order.orderId)),
    writeBack: async (b) => {
      tab.moved(b.moved as PharmacyOrder)
      return null
    },
    label: (b) => ({ data: toLabelData(b.moved as PharmacyOrder), copies: 1, tracking: b.tracking }),
    print,
  })

  async function book(order: PharmacyOrder): Promise<string | 'booked' | 'kept'> {
    if (!tab.inArea(order)) return 'Invalid zip'
    if (!hasValidPhone(order)) return 'Missing phone'
    const end = await runBooking(held.get(order.orderId) ?? null, (b) => held.set(order.orderId, b), stepsOf(order))
    if (end.ended === 'done' || end.ended === 'print') held.delete(order.orderId)
    if (end.ended === 'not booked') return 'kept'
    if (end.ended === 'print') toast.error(`Order ${order.orderId}: ${end.why}`)
    if (end.ended === 'done' || end.ended === 'print') return 'booked'
    return end.why
  }

  async function createOrders(orderIds: string[]) {
    createState.value = 'spinning'
    const wanted = new Set(orderIds)
    const picked = tab
      .orders()
      .filter((o) => wanted.has(o.orderId))
      .map((o) => reactive(o))
    for (const order of picked) inRun.add(order.orderId)
    try {
      let created = 0
      const failures: string[] = []
      for (const order of picked) {
        if (!stillNew(order)) continue
        const outcome = await book(order)
        if (outcome === 'booked') created++
        else if (outcome !== 'kept') failures.push(`Order ${order.orderId}: ${outcome}`)
      }
      if (created > 0) toast.success(`${created} order(s) created`)
      if (failures.length > 0) toast.error(failures.join('\n'))
      updatedAt.value = boardTime(new Date())
    } finally {
      createState.value = 'idle'
      inRun.clear()
      await loadAttempts()
    }
  }

  return { createState, updatedAt, attemptNoticeOf, mayBook, inRunNow, createOrders }
}
