// Printing labels: a label printed on the chosen printer or saved as a PDF file.
import { AppSettings } from '../settings/app-settings'
import * as commands from '../shell/commands'
import type { LabelData, LabelOptions } from './label-data'

export type { PrinterError, PrinterInfo } from '../shell/command-records'

/** The printer that saves the label as a PDF file instead of printing it. */
export const saveAsPdfPrinter = 'Microsoft Print to PDF'

export type PrintOptions = { printer?: string; copies?: number }

export const printPdf = (pdf: Uint8Array, printerName: string, copies = 1) =>
  commands.printPdf({ pdfBytes: pdf, printerName, copies })

function labelOptions(): LabelOptions {
  const { includeDescription, includeSpecialInstructions } = AppSettings.current.printer
  return {
    includeDescription: includeDescription ?? false,
    includeSpecialInstructions: includeSpecialInstructions ?? false,
  }
}

// The PDF and barcode code is most of the page's script; it loads with the first label,
// so start-up does not parse it.
async function labelPdf(data: LabelData): Promise<Uint8Array> {
  const { generateLabelPdf } = await import('./label-pdf')
  return generateLabelPdf(data, labelOptions())
}

/** Throws only when the label cannot be made; a refused print comes back in the envelope. */
export async function printLabel(data: LabelData, options: PrintOptions = {}) {
  const printer = options.printer !== undefined ? options.printer : AppSettings.current.printer.selectedPrinter
  const copies = options.copies ?? 1
  return printPdf(await labelPdf(data), printer, copies)
}

export async function printLabelToPdf(data: LabelData) {
  return printPdf(await labelPdf(data), saveAsPdfPrinter, 1)
}
