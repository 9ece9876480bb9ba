// Printing labels: the printer list for the settings, and a label printed on the
// chosen printer or saved as a PDF file.
import { onBeforeMount, ref, type Ref } from 'vue'
import { AppSettings } from '../settings/app-settings'
import * as commands from './printer-commands'
import type { PrinterInfo } from './printer-commands'
import { generateLabelPdf } from './label-pdf'
import type { LabelData, LabelOptions } from './label-data'

export type { PrinterError, PrinterInfo } from './printer-commands'

/** The printer that saves the label as a PDF file instead of printing it. */
export const saveAsPdfPrinter = 'Microsoft Print to PDF'

export type PrintOptions = { printer?: string; copies?: number }

export const listPrinters = () => commands.listPrinters()

export const printPdf = (pdf: Uint8Array, printerName: string, copies = 1) =>
  commands.printPdf({ pdfBytes: pdf, printerName, copies })

/** The printer choice of the settings: asked once, before the screen is first shown. */
export function usePrinters(list: typeof listPrinters = listPrinters): { printerList: Ref<PrinterInfo[]> } {
  const printerList = ref<PrinterInfo[]>([])
  onBeforeMount(async () => {
    try {
      const answer = await list()
      printerList.value = answer.status === 'success' ? answer.data : []
    } catch {
      printerList.value = []
    }
  })
  return { printerList }
}

function labelOptions(): LabelOptions {
  const { includeDescription, includeSpecialInstructions } = AppSettings.current.printer
  return { includeDescription: includeDescription ?? false, includeSpecialInstructions: includeSpecialInstructions ?? false }
}

/** Throws only when the label cannot be made; a refused print comes back in the envelope. */
export async function printLabel(data: LabelData, options: PrintOptions = {}) {
  const printer = options.printer !== undefined ? options.printer : AppSettings.current.printer.selectedPrinter
  const copies = options.copies ?? 1
  const pdf = await generateLabelPdf(data, labelOptions())
  return printPdf(pdf, printer, copies)
}

export async function printLabelToPdf(data: LabelData) {
  const pdf = await generateLabelPdf(data, labelOptions())
  return printPdf(pdf, saveAsPdfPrinter, 1)
}
