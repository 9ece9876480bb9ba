// Printing labels: a label printed on the chosen printer or saved as a PDF file.
import { AppSettings } from '../settings/app-settings'
import * as commands from '../shell/commands'
import { isSuccess } from '../shell/result'
import type { PrinterInfo } from '../shell/command-records'
import type { LabelData, LabelOptions } from './label-data'
import { dotsPerLabelInch, firstDotOnLabel } from './label-on-paper'

export type { PrinterError, PrinterInfo } from '../shell/command-records'

/** The printer that saves the label as a PDF file instead of printing it. */
export const saveAsPdfPrinter = 'Microsoft Print to PDF'

export type PrintOptions = { printer?: string; copies?: number }

export const printPdf = (pdf: Uint8Array, printerName: string, copies = 1) =>
  commands.printPdf({ pdfBytes: pdf, printerName, copies })

// A listing also serves the labels of the next two seconds: booking after booking, each
// label would otherwise wait for a listing of its own. A failed one serves none.
const listingLifetimeMs = 2000
let recentListing: { at: number; printers: Promise<PrinterInfo[] | undefined> } | undefined

function printerListing(): Promise<PrinterInfo[] | undefined> {
  if (recentListing && Date.now() - recentListing.at < listingLifetimeMs) return recentListing.printers
  const printers = commands.listPrinters().then(
    (answer) => (isSuccess(answer) ? answer.data : undefined),
    () => undefined,
  )
  const listing = { at: Date.now(), printers }
  recentListing = listing
  void printers.then((found) => {
    if (!found && recentListing === listing) recentListing = undefined
  })
  return printers
}

/** The printer as the backend lists it; none when it is not listed or the list cannot be had. */
async function listed(printer: string): Promise<PrinterInfo | undefined> {
  return (await printerListing())?.find((p) => p.name === printer)
}

async function labelOptions(printer: string): Promise<LabelOptions> {
  const { includeDescription, includeSpecialInstructions } = AppSettings.current.printer
  const info = await listed(printer)
  return {
    includeDescription: includeDescription ?? false,
    includeSpecialInstructions: includeSpecialInstructions ?? false,
    dotsPerLabelInch: dotsPerLabelInch(info),
    firstDotAt: firstDotOnLabel(info),
  }
}

// The PDF and barcode code is most of the page's script; it loads with the first label,
// so start-up does not parse it.
async function labelPdf(data: LabelData, printer: string): Promise<Uint8Array> {
  const { generateLabelPdf } = await import('./label-pdf')
  return generateLabelPdf(data, await labelOptions(printer))
}

/** Throws only when the label cannot be made; a refused print comes back in the envelope. */
export async function printLabel(data: LabelData, options: PrintOptions = {}) {
  const printer = options.printer !== undefined ? options.printer : AppSettings.current.printer.selectedPrinter
  const copies = options.copies ?? 1
  return printPdf(await labelPdf(data, printer), printer, copies)
}

export async function printLabelToPdf(data: LabelData) {
  return printPdf(await labelPdf(data, saveAsPdfPrinter), saveAsPdfPrinter, 1)
}
