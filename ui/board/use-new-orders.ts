// The New tab's work over the board's own order objects, which the editor changes
// in place: its ticks and open editors here, its saves and cancels in
// use-order-edits.ts, its booking runs in use-board-booking.ts.
import { computed, ref } from 'vue'
import type { PharmacyOrder } from '../adapters/plugin'
import { usePharmacyPlugin } from '../adapters/use-pharmacy-plugin'
import { printLabel } from '../label'
import { AppSettings } from '../settings/app-settings'
import { getAppDb } from '../courier/app-db'
import { CourierApi } from '../courier/courier-api'
import type { PriceSet } from '../courier/courier-types'
import { hasValidPhone, isInServiceArea, isValidPhone, searchFields } from './order-rules'
import { useBoardBooking, type BoardBookingServices } from './use-board-booking'
import { useOrderEdits, type OrderEditsServices } from './use-order-edits'
import { useOrderFilter } from './use-order-filter'

export type NewOrdersProps = { searchQuery: string; orders: PharmacyOrder[]; zipCodes: string[]; priceSets: PriceSet[] }
export type NewOrdersEmit = {
  (event: 'order-created', payload: { movedOrder: PharmacyOrder }): void
  (event: 'order-canceled', payload: { order: PharmacyOrder }): void
  (event: 'order-updated', payload: { order: PharmacyOrder }): void
}

export type NewOrdersServices = {
  appSettings?: BoardBookingServices['appSettings']
  plugin?: BoardBookingServices['plugin'] & OrderEditsServices['plugin']
  courier?: BoardBookingServices['courier']
  appDb?: BoardBookingServices['appDb']
  print?: typeof printLabel
}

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
  {
    appSettings = AppSettings,
    plugin = usePharmacyPlugin(),
    courier = CourierApi,
    appDb = getAppDb,
    print = printLabel,
  }: NewOrdersServices = {},
) {
  const selectedOrderIds = ref<string[]>([])
  const expandedOrderIds = ref<string[]>([])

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
  const orders = () => props.orders

  const booking = useBoardBooking(
    { orders, inArea, moved: (movedOrder) => emit('order-created', { movedOrder }) },
    { appSettings, plugin, courier, appDb, print },
  )
  const edits = useOrderEdits(
    {
      orders,
      priceSets: () => props.priceSets,
      inArea,
      follow,
      updated: (order) => emit('order-updated', { order }),
      canceled: (order) => emit('order-canceled', { order }),
    },
    { plugin },
  )

  const canTick = (order: PharmacyOrder) => inArea(order) && booking.mayBook(order)
  const canCreate = (order: PharmacyOrder) =>
    booking.createState.value === 'idle' &&
    inArea(order) &&
    isValidPhone(order.deliveryLocation.phone) &&
    booking.mayBook(order)
  const canCancel = (order: PharmacyOrder) => !booking.inRunNow(order)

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

  return {
    selectedOrderIds,
    expandedOrderIds,
    createState: booking.createState,
    updateState: edits.updateState,
    updatedAt: booking.updatedAt,
    filtered,
    selected,
    allSelected,
    inArea,
    needsAttention,
    canTick,
    canCreate,
    canCancel,
    attemptNoticeOf: booking.attemptNoticeOf,
    tick,
    tickAll,
    toggleEditor,
    createOrders: booking.createOrders,
    cancelNewOrder: edits.cancelNewOrder,
    saveOrder: edits.saveOrder,
    changePriceSet: edits.changePriceSet,
    fieldErrors: edits.fieldErrors,
  }
}

export type NewOrders = ReturnType<typeof useNewOrders>
