// How screens call the active adapter: results become plain values, failures a text in `error`.
import { computed, readonly, ref, type Ref } from 'vue'
import { AppSettings } from '../settings/app-settings'
import { errorMessage } from '../shell/error-message'
import { isSuccess } from '../shell/result'
import type { CourierOrder } from '../courier/courier-order'
import { activateSelected, type Activation } from './initialize'
import type { PharmacyOrder, PharmacyPlugin, ShipmentInfo } from './plugin'
import type { CustomerData, OrderTabStatus, PluginResult, PriceSetRef } from '../courier/pharmacy-records'
import { pluginRegistry as defaultRegistry, type PluginRegistry } from './registry'

const noPlugin = 'No plugin active'

function failureText(activation: Exclude<Activation, { state: 'active' }>): string {
  if (activation.state === 'unregistered') return `Plugin ${activation.id} not found`
  if (activation.state === 'refused') return activation.error.message
  return errorMessage(activation.thrown, 'Unknown error')
}

type Services = { registry?: PluginRegistry; appSettings?: Pick<typeof AppSettings, 'current'> }

export function usePharmacyPlugin({ registry = defaultRegistry, appSettings = AppSettings }: Services = {}) {
  const isInitializing = ref(false)
  const error: Ref<string | null> = ref(null)
  const active = () => registry.getActive()

  // Adapter errors keep only their message; a success gives the data.
  function settle<T, F>(result: PluginResult<T>, onFailure: F): T | F {
    if (isSuccess(result)) return result.data
    error.value = result.error.message
    return onFailure
  }

  // The board wrappers answer the same text for no adapter and for an adapter without the member.
  async function boardCall<K extends keyof PharmacyPlugin, T, F>(
    member: K,
    unsupported: string,
    onFailure: F,
    run: (plugin: PharmacyPlugin) => Promise<PluginResult<T>>,
  ): Promise<T | F> {
    error.value = null
    const plugin = active()
    if (!plugin?.[member]) {
      error.value = unsupported
      return onFailure
    }
    return settle(await run(plugin), onFailure)
  }

  const done = <T>(result: PluginResult<T>) => (isSuccess(result) ? { ...result, data: true as const } : result)

  return {
    // The adapter itself, not a read-only copy: its own methods may keep state.
    currentPlugin: computed(() => registry.active.value),
    isInitializing: readonly(isInitializing),
    error: readonly(error),

    async searchCustomer(query: string): Promise<CustomerData | null> {
      error.value = null
      const plugin = active()
      if (!plugin) return ((error.value = noPlugin), null)
      if (!plugin.searchCustomer) return ((error.value = 'This plugin does not support searching for customers'), null)
      return settle(await plugin.searchCustomer(query), null)
    },

    async afterShipmentCreated(shipment: ShipmentInfo, customer: CustomerData): Promise<boolean> {
      error.value = null
      const plugin = active()
      if (!plugin) return ((error.value = noPlugin), false)
      if (!plugin.afterShipmentCreated) {
        error.value = 'This plugin does not support the after shipment created '
        return true
      }
      return settle(done(await plugin.afterShipmentCreated(shipment, customer)), false)
    },

    async validateSettings(): Promise<boolean> {
      error.value = null
      const plugin = active()
      if (!plugin) return ((error.value = noPlugin), false)
      return settle(await plugin.validateSettings(appSettings.current.pharmacy.settings), false)
    },

    async processCSVFiles(): Promise<string | false> {
      error.value = null
      const plugin = active()
      if (!plugin) return ((error.value = noPlugin), false)
      if (!plugin.processCSVFiles) return ((error.value = 'This plugin does not support CSV processing'), false)
      return settle(await plugin.processCSVFiles(), false)
    },

    // Reports through its answer, a failure as its text, and leaves `error` alone.
    async courierOrderOf(order: PharmacyOrder): Promise<CourierOrder | string> {
      const plugin = active()
      if (!plugin) return noPlugin
      if (!plugin.courierOrderOf) return 'This plugin does not support order creation'
      const result = await plugin.courierOrderOf(order)
      return isSuccess(result) ? result.data : result.error.message
    },

    fetchOrdersByStatus: (status: OrderTabStatus): Promise<PharmacyOrder[]> =>
      boardCall('fetchOrdersByStatus', 'This plugin does not support order fetching', [], (p) =>
        p.fetchOrdersByStatus!(status),
      ),

    listOrdersByStatus: (status: OrderTabStatus): Promise<PharmacyOrder[]> =>
      boardCall('listOrdersByStatus', 'This plugin does not support order fetching', [], (p) =>
        p.listOrdersByStatus!(status),
      ),

    fetchOrdersByIds: (ids: string[]): Promise<PharmacyOrder[]> =>
      boardCall('fetchOrdersByIds', 'This plugin does not support order fetching', [], (p) => p.fetchOrdersByIds!(ids)),

    updateOrder: (order: PharmacyOrder): Promise<boolean> =>
      boardCall('updateOrder', 'This plugin does not support order updates', false, async (p) =>
        done(await p.updateOrder!(order)),
      ),

    cancelOrder: (id: string): Promise<boolean> =>
      boardCall('cancelOrder', 'This plugin does not support order cancellation', false, async (p) =>
        done(await p.cancelOrder!(id)),
      ),

    markOrderInProgress: (id: string, trackingNumber: string, priceSet: PriceSetRef): Promise<PharmacyOrder | null> =>
      boardCall('markOrderInProgress', 'This plugin does not support order status updates', null, (p) =>
        p.markOrderInProgress!(id, trackingNumber, priceSet),
      ),

    syncOrders: (): Promise<boolean> =>
      boardCall('syncOrders', 'This plugin does not support order synchronization', false, async (p) =>
        done(await p.syncOrders!()),
      ),

    cancelOrders: (): Promise<boolean> =>
      boardCall('cancelOrders', 'This plugin does not support canceling orders.', false, async (p) =>
        done(await p.cancelOrders!()),
      ),

    async initializePlugin(): Promise<boolean> {
      error.value = null
      isInitializing.value = true
      try {
        const activation = await activateSelected(appSettings.current, { registry })
        if (activation.state === 'active') return true
        error.value = failureText(activation)
        return false
      } finally {
        isInitializing.value = false
      }
    },
  }
}
