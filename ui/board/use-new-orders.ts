// The New tab's work: ticks, open editors, saves, cancels and booking runs over
// the board's own order objects, which the editor changes in place.
import { computed, reactive, ref } from 'vue'
import type { PharmacyOrder } from '../adapters/plugin'
import { pluginRegistry } from '../adapters/registry'
import { usePharmacyPlugin } from '../adapters/use-pharmacy-plugin'
import { toast } from '../components/toast'
import { printLabel } from '../label'
import { errorMessage } from '../shell/error-message'
import { isError } from '../shell/result'
import { getAppDb } from '../shipping/app-db'
import { labelFailedText } from '../shipping/booked-texts'
import { attemptNotice, boardAttemptKey, confirmBookAgain, type CourierAttempt } from '../shipping/courier-attempts'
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

// Booked with the courier but not recorded: booking them again would make a second
// courier order, so they stay unbookable for as long as the page runs.
const bookedUnsaved = reactive(new Set<string>())

const newSearchFields = [
  searchFields.orderId,
  searchFields.company,
  searchFields.contact,
  searchFields.priceSet,
  searchFields.createdDate,
  searchFields.description,
  searchFields.comments,
]

export function useNewOrders(props: NewOrdersProps, emit: NewOrdersEmit, plugin = usePharmacyPlugin()) {
  const selectedOrderIds = ref<string[]>([])
  const expandedOrderIds = ref<string[]>([])
  const validatedOrderIds = reactive(new Set<string>())
  const createState = ref<'idle' | 'spinning'>('idle')
  const updateState = ref<'idle' | 'spinning'>('idle')
  const updatedAt = ref(boardTime(new Date()))
  const inRun = reactive(new Set<string>())
  // The latest standing courier attempt of each order that has one.
  const attempts = ref(new Map<string, CourierAttempt>())
  const software = () => pluginRegistry.getActive()?.id ?? ''

  async function loadAttempts() {
    try {
      const standing = await getAppDb().standingAttempts(software())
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

  async function book(order: PharmacyOrder): Promise<string | 'booked' | 'kept'> {
    if (!inArea(order)) return 'Invalid zip'
    if (!hasValidPhone(order)) return 'Missing phone'
    const standing = attempts.value.get(order.orderId)
    if (standing && !confirmBookAgain(standing)) return 'kept'
    if (order.declaredValue === '') order.declaredValue = '0'
    await plugin.updateOrder(order)
    const created = await plugin.createNewOrder(order)
    if (!created.success) {
      if (created.courierOrderId) return keepUntracked(order, created.error)
      return created.error
    }
    const tracking = String(created.data.TrackingNumber ?? '')
    let marked: PharmacyOrder | null = null
    try {
      marked = await plugin.markOrderInProgress(order.orderId, tracking, order.priceSet)
    } catch (err) {
      console.error(`Order ${order.orderId} was booked as ${tracking} but could not be saved:`, err)
    }
    if (!marked) {
      bookedUnsaved.add(order.orderId)
      return `booked as ${tracking} but not saved`
    }
    await getAppDb().clearAttempts(boardAttemptKey(software(), order.orderId))
    const movedOrder = { ...marked, priceSet: order.priceSet }
    emit('order-created', { movedOrder })
    const printed = await printLabel(toLabelData(movedOrder), { copies: 1 }).catch((err: unknown) => ({
      status: 'error' as const,
      error: { message: errorMessage(err) },
    }))
    if (isError(printed)) toast.error(`Order ${order.orderId}: ${labelFailedText(tracking, printed.error.message)}`)
    return 'booked'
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
