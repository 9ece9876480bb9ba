// The shipping label: its PDF, its barcode, the sample label and printing.
export type { LabelAddress, LabelData, LabelOptions } from './label-data'
export { generateLabelPdf } from './label-pdf'
export { renderCode128 } from './barcode-image'
export { createTestLabel } from './test-label'
export {
  listPrinters,
  printLabel,
  printLabelToPdf,
  printPdf,
  saveAsPdfPrinter,
  usePrinters,
  type PrintOptions,
  type PrinterError,
  type PrinterInfo,
} from './printing'
