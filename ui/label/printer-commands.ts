// The two backend printing commands, in one place until the shell's typed command
// list carries them.
import { invoke } from '../shell/bridge'

export type CommandResponse<T, E> = { status: 'success'; data: T } | { status: 'error'; error: E }
export type PrinterInfo = { name: string; systemName: string; isDefault: boolean }
export type PrinterError = { type: 'discovery' | 'tempFile' | 'printFailed'; message: string }

export const listPrinters = () => invoke<CommandResponse<PrinterInfo[], PrinterError>>('list_printers')
export const printPdf = (args: { pdfBytes: Uint8Array | number[]; printerName: string; copies: number }) =>
  invoke<CommandResponse<null, PrinterError>>('print_pdf', args)
