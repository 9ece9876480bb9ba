// The buttons of the In Progress, Delivered and Canceled tabs: a label printed again
// or saved as PDF, a poll of the courier, and the canceled orders cleared.
import { ref } from 'vue'
import type { PharmacyOrder } from '../adapters/plugin'
import { usePharmacyPlugin } from '../adapters/use-pharmacy-plugin'
import { toast } from '../components/toast'
import { printLabel, printLabelToPdf } from '../label'
import { AppSettings } from '../settings/app-settings'
import { errorMessage } from '../shell/error-message'
import { isError } from '../shell/result'
import { toLabelData } from './order-label'

type Services = {
  plugin?: Pick<ReturnType<typeof usePharmacyPlugin>, 'syncOrders' | 'cancelOrders' | 'error'>
  appSettings?: Pick<typeof AppSettings, 'current'>
  labels?: { printLabel: typeof printLabel; printLabelToPdf: typeof printLabelToPdf }
}

export function useListingActions({
  plugin = usePharmacyPlugin(),
  appSettings = AppSettings,
  labels = { printLabel, printLabelToPdf },
}: Services = {}) {
  const isSyncing = ref(false)

  // Without a courier the backend would skip the poll (or fail it) and nothing would say why.
  const courierConfigured = () => {
    const { apiUrl, apiKey } = appSettings.current.courier
    return apiUrl.trim() !== '' && apiKey.trim() !== ''
  }

  async function print(order: PharmacyOrder, toPdf: boolean): Promise<void> {
    try {
      const data = toLabelData(order)
      const result = toPdf ? await labels.printLabelToPdf(data) : await labels.printLabel(data, { copies: 1 })
      if (isError(result)) toast.error(result.error.message)
    } catch (err) {
      toast.error(errorMessage(err))
    }
  }

  async function sync(): Promise<void> {
    isSyncing.value = true
    try {
      if (!courierConfigured()) {
        toast.error('Sync failed: no courier is configured. Enter the courier address and key in the settings.')
        return
      }
      toast.info('Starting to sync data...')
      if (!(await plugin.syncOrders())) toast.error(`Sync failed: ${plugin.error.value}`)
    } catch (err) {
      toast.error(`Sync failed: ${errorMessage(err)}`)
    } finally {
      isSyncing.value = false
    }
  }

  /** Answers whether the table was emptied, so the tab can empty its list too. */
  async function clearCanceled(): Promise<boolean> {
    try {
      if (await plugin.cancelOrders()) {
        toast.success('Canceled orders cleared')
        return true
      }
      toast.error('Failed to clear orders')
    } catch (err) {
      toast.error(`Failed to clear: ${errorMessage(err)}`)
    }
    return false
  }

  return { isSyncing, print, sync, clearCanceled }
}
