// The backend's printer listing as the setup screens call it.
import { invoke } from '../shell/bridge'

export type PrinterInfo = { name: string; systemName: string; isDefault: boolean }
export type PrinterError = { type: string; message: string }
export type PrinterListResponse = { status: 'success'; data: PrinterInfo[] } | { status: 'error'; error: PrinterError }

export const listPrinters = (): Promise<PrinterListResponse> => invoke<PrinterListResponse>('list_printers')
