// The New tab's saves and cancels of single orders, each told in a toast.
import { reactive, ref } from 'vue'
import type { PharmacyOrder } from '../adapters/plugin'
import type { usePharmacyPlugin } from '../adapters/use-pharmacy-plugin'
import { toast } from '../components/toast'
import type { PriceSet } from '../courier/courier-types'
import { errorMessage } from '../shell/error-message'
import { validateOrder } from './order-rules'

export type OrderEditsServices = {
  plugin: Pick<ReturnType<typeof usePharmacyPlugin>, 'updateOrder' | 'cancelOrder' | 'error'>
}

/** What the edits need of the tab: its list and price levels, and where a saved or cancelled order goes. */
export type OrderEditsTab = {
  orders: () => PharmacyOrder[]
  priceSets: () => PriceSet[]
  inArea: (order: PharmacyOrder) => boolean
  follow: (orderId: string) => void
  updated: (order: PharmacyOrder) => void
  canceled: (order: PharmacyOrder) => void
}

export function useOrderEdits(tab: OrderEditsTab, { plugin }: OrderEditsServices) {
  const updateState = ref<'idle' | 'spinning'>('idle')
  const validatedOrderIds = reactive(new Set<string>())

  async function cancelNewOrder(orderId: string) {
    try {
      if (await plugin.cancelOrder(orderId)) {
        toast.success(`Order number ${orderId} successfully cancelled`)
        const order = tab.orders().find((o) => o.orderId === orderId)
        if (order) tab.canceled(order)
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
        tab.updated({ ...order })
        if (tab.inArea(order)) toast.success('Updated')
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
    const level = tab.priceSets().find((p) => String(p.ID) === id)
    if (!level) return
    tab.follow(order.orderId)
    order.priceSet.id = String(level.ID)
    order.priceSet.text = level.ServiceLevel
    return saveOrder(order)
  }

  /** A field's message once a save of the order was tried. */
  const fieldErrors = (order: PharmacyOrder) => (validatedOrderIds.has(order.orderId) ? validateOrder(order) : {})

  return { updateState, cancelNewOrder, saveOrder, changePriceSet, fieldErrors }
}
