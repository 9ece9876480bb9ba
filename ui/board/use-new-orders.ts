// The New tab's work: ticks, open editors, saves, cancels and booking runs over
// the board's own order objects, which the editor changes in place.
import { computed, reactive, ref } from 'vue'
import type { PharmacyOrder } from '../adapters/plugin'
import { usePharmacyPlugin } from '../adapters/use-pharmacy-plugin'
import { toast } from '../components/toast'
import { printLabel } from '../label'
import { errorMessage } from '../shell/error-message'
import { getAppDb, type AppDb } from '../shipping/app-db'
import { runBooking, type BookingProgress, type BookingSteps } from '../shipping/booking-run'
import { attemptNotice, boardAttemptKey, type CourierAttempt } from '../shipping/courier-attempts'
import type { PriceSet } from '../shipping/courier-types'
import { boardTime } from './board-time'
import { toLabelData } from './order-label'
import { hasValidPhone, isInServiceArea, isValidPhone, searchFields, validateOrder } from './order-rules'
import { useOrderFilter } from './use-order-filter'

export type NewOrdersProps = { searchQuery: string; orders: PharmacyOrder[]; zipCodes: string[]; priceSets: PriceSet[] }
export type NewOrdersEmit = {
  (event: 'order-created', payload: { movedOrder: PharmacyOrder }): void
  (event: 'order-canceled', payload: { order: PharmacyOrder }): void
  (event: 'order-updated', payload: { order: PharmacyOrder }): void
}

export type NewOrdersServices = {
  plugin?: Pick<
    ReturnType<typeof usePharmacyPlugin>,
    'currentPlugin' | 'updateOrder' | 'createNewOrder' | 'markOrderInProgress' | 'cancelOrder' | 'error'
  >
  appDb?: () => Pick<AppDb, 'standingAttempts' | 'clearAttempts'>
  print?: typeof printLabel
}

/** An order booked with the courier; `moved` is the order as recorded In Progress. */
type BoardBooking = BookingProgress & { order: PharmacyOrder; tracking: string; moved: PharmacyOrder | null }

const newSearchFields = [
  searchFields.orderId,
  searchFields.company,
  searchFields.contact,
  searchFields.priceSet,
  searchFields.createdDate,
  searchFields.description,
  searchFields.comments,
]

export function useNewOrders(
  props: NewOrdersProps,
  emit: NewOrdersEmit,
  { plugin = usePharmacyPlugin(), appDb = getAppDb, print = printLabel }: NewOrdersServices = {},
) {
  const selectedOrderIds = ref<string[]>([])
  const expandedOrderIds = ref<string[]>([])
  const validatedOrderIds = reactive(new Set<string>())
  const createState = ref<'idle' | 'spinning'>('idle')
  const updateState = ref<'idle' | 'spinning'>('idle')
  const updatedAt = ref(boardTime(new Date()))
  const inRun = reactive(new Set<string>())
  // Booked with the courier but not recorded: booking them again would make a second
  // courier order, so they stay unbookable for as long as the board is open.
  const bookedUnsaved = reactive(new Set<string>())
  // The latest standing courier attempt of each order that has one.
  const attempts = ref(new Map<string, CourierAttempt>())
  const software = () => plugin.currentPlugin.value?.id ?? ''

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

  const { filtered, follow } = useOrderFilter(
    () => props.orders,
    () => props.searchQuery,
    newSearchFields,
  )
  const selected = computed(() => new Set(selectedOrderIds.value))
  const allSelected = computed(
    () => filtered.value.length > 0 && filtered.value.every((o) => selected.value.has(o.orderId)),
  )

  const inArea = (order: PharmacyOrder) => isInServiceArea(order, props.zipCodes)
  const needsAttention = (order: PharmacyOrder) => !hasValidPhone(order) || !inArea(order)
  const canTick = (order: PharmacyOrder) => inArea(order) && !bookedUnsaved.has(order.orderId)
  const canCreate = (order: PharmacyOrder) =>
    createState.value === 'idle' &&
    inArea(order) &&
    isValidPhone(order.deliveryLocation.phone) &&
    !bookedUnsaved.has(order.orderId)
  const canCancel = (order: PharmacyOrder) => !inRun.has(order.orderId)

  function tick(id: string, on: boolean) {
    if (on && !selected.value.has(id)) selectedOrderIds.value.push(id)
    if (!on) selectedOrderIds.value = selectedOrderIds.value.filter((s) => s !== id)
  }

  function tickAll(on: boolean) {
    if (!on) {
      const shown = new Set(filtered.value.map((o) => o.orderId))
      selectedOrderIds.value = selectedOrderIds.value.filter((id) => !shown.has(id))
      return
    }
    const adding = filtered.value.filter((o) => canTick(o) && hasValidPhone(o) && !selected.value.has(o.orderId))
    selectedOrderIds.value.push(...adding.map((o) => o.orderId))
  }

  function toggleEditor(id: string) {
    follow(id)
    const open = expandedOrderIds.value
    expandedOrderIds.value = open.includes(id) ? open.filter((e) => e !== id) : [...open, id]
  }

  // Still on the New list and not booked already: what a run may still book.
  const stillNew = (order: PharmacyOrder) =>
    props.orders.some((o) => o.orderId === order.orderId) && !bookedUnsaved.has(order.orderId)

  // Booked without a tracking number: kept as booked, so it is never booked again by accident.
  async function keepUntracked(order: PharmacyOrder, why: string): Promise<string> {
    const marked = await plugin.markOrderInProgress(order.orderId, '', order.priceSet).catch(() => null)
    if (marked) emit('order-created', { movedOrder: { ...marked, priceSet: order.priceSet } })
    else bookedUnsaved.add(order.orderId)
    return why
  }

  /** The board's steps of the booking run: its row records the answer, the board then moves it. */
  const stepsOf = (order: PharmacyOrder): BookingSteps<BoardBooking> => ({
    standing: attempts.value.get(order.orderId) ?? null,
    book: async () => {
      if (order.declaredValue === '') order.declaredValue = '0'
      await plugin.updateOrder(order)
      const created = await plugin.createNewOrder(order)
      if (!created.success) return created.courierOrderId ? keepUntracked(order, created.error) : created.error
      const tracking = String(created.data.TrackingNumber ?? '')
      return { order, tracking, moved: null, recorded: false, writtenBack: false }
    },
    record: async (b) => {
      try {
        const marked = await plugin.markOrderInProgress(order.orderId, b.tracking, order.priceSet)
        if (marked) b.moved = { ...marked, priceSet: order.priceSet }
      } catch (err) {
        console.error(`Order ${order.orderId} was booked as ${b.tracking} but could not be saved:`, err)
      }
      if (!b.moved) return `booked as ${b.tracking} but not saved`
      bookedUnsaved.delete(order.orderId)
      return null
    },
    clearAttempts: () => appDb().clearAttempts(boardAttemptKey(software(), order.orderId)),
    writeBack: async (b) => {
      emit('order-created', { movedOrder: b.moved as PharmacyOrder })
      return null
    },
    label: (b) => ({ data: toLabelData(b.moved as PharmacyOrder), copies: 1, tracking: b.tracking }),
    print,
  })

  async function book(order: PharmacyOrder): Promise<string | 'booked' | 'kept'> {
    if (!inArea(order)) return 'Invalid zip'
    if (!hasValidPhone(order)) return 'Missing phone'
    const end = await runBooking(null, (b) => bookedUnsaved.add(b.order.orderId), stepsOf(order))
    if (end.ended === 'not booked') return 'kept'
    if (end.ended === 'print') toast.error(`Order ${order.orderId}: ${end.why}`)
    if (end.ended === 'done' || end.ended === 'print') return 'booked'
    return end.why
  }

  async function createOrders(orderIds: string[]) {
    createState.value = 'spinning'
    const wanted = new Set(orderIds)
    const picked = props.orders.filter((o) => wanted.has(o.orderId)).map((o) => reactive(o))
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

  async function cancelNewOrder(orderId: string) {
    try {
      if (await plugin.cancelOrder(orderId)) {
        toast.success(`Order number ${orderId} successfully cancelled`)
        const order = props.orders.find((o) => o.orderId === orderId)
        if (order) emit('order-canceled', { order })
      } else {
        toast.error(`Order ${orderId} was not cancelled: ${plugin.error.value}`)
      }
    } catch (err) {
      toast.error(`Order ${orderId} was not cancelled: ${errorMessage(err)}`)
    }
  }

  async function saveOrder(order: PharmacyOrder) {
    validatedOrderIds.add(order.orderId)
    if (Object.keys(validateOrder(order)).length > 0) {
      toast.error('Please fix the highlighted fields before saving')
      return
    }
    updateState.value = 'spinning'
    try {
      if (await plugin.updateOrder(order)) {
        emit('order-updated', { order: { ...order } })
        if (inArea(order)) toast.success('Updated')
        else toast.warning('Saved, but zip is outside the service area')
      } else {
        toast.error(`Order ${order.orderId} was not saved: ${plugin.error.value}`)
      }
    } catch (err) {
      toast.error(errorMessage(err) || 'Update failed')
    } finally {
      updateState.value = 'idle'
    }
  }

  function changePriceSet(order: PharmacyOrder, id: string) {
    const level = props.priceSets.find((p) => String(p.ID) === id)
    if (!level) return
    follow(order.orderId)
    order.priceSet.id = String(level.ID)
    order.priceSet.text = level.ServiceLevel
    return saveOrder(order)
  }

  /** A field's message once a save of the order was tried. */
  const fieldErrors = (order: PharmacyOrder) => (validatedOrderIds.has(order.orderId) ? validateOrder(order) : {})

  return {
    selectedOrderIds,
    expandedOrderIds,
    createState,
    updateState,
    updatedAt,
    filtered,
    selected,
    allSelected,
    inArea,
    needsAttention,
    canTick,
    canCreate,
    canCancel,
    attemptNoticeOf,
    tick,
    tickAll,
    toggleEditor,
    createOrders,
    cancelNewOrder,
    saveOrder,
    changePriceSet,
    fieldErrors,
  }
}

export type NewOrders = ReturnType<typeof useNewOrders>
