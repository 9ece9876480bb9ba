// The installed printers for the printer choice, asked for once per form.
import { ref } from 'vue'
import { listPrinters, type PrinterInfo, type PrinterListResponse } from './printer-commands'

export function usePrinters(list: () => Promise<PrinterListResponse> = listPrinters) {
  const printerList = ref<PrinterInfo[]>([])
  // A failed listing is an empty choice; the form says nothing about it.
  list().then(
    (result) => (printerList.value = result.status === 'success' ? result.data : []),
    () => (printerList.value = []),
  )
  return { printerList }
}
