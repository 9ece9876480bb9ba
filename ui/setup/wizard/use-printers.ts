// The installed printers for the printer choice, asked for once per form.
import { ref } from 'vue'
import type { PrinterInfo } from '../../shell/command-records'
import { listPrinters } from '../../shell/commands'
import { isSuccess } from '../../shell/result'

export function usePrinters(list: typeof listPrinters = listPrinters) {
  const printerList = ref<PrinterInfo[]>([])
  // A failed listing is an empty choice; the form says nothing about it.
  list().then(
    (result) => (printerList.value = isSuccess(result) ? result.data : []),
    () => (printerList.value = []),
  )
  return { printerList }
}
