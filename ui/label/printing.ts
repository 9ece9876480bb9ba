// Printing labels: a label printed on the chosen printer or saved as a PDF file.
import { AppSettings } from '../settings/app-settings'
import * as commands from '../shell/commands'
import { generateLabelPdf } from './label-pdf'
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
