// The shipping label: its PDF, its barcode, the sample label and printing.
export type { LabelAddress, LabelData, LabelOptions } from './label-data'
export { shipFromLocation } from './ship-from'
export { createTestLabel } from './test-label'
export {
  printLabel,
  printLabelToPdf,
  printPdf,
  saveAsPdfPrinter,
  type PrintOptions,
  type PrinterError,
  type PrinterInfo,
} from './printing'
