// The backend's commands, one typed function each, in the order of the backend's
// command list; the only place a command name is written. A command either answers
// a CommandResponse (its own faults inside) or a plain value (its faults reject the
// call with a text); the return type says which.
import { invoke } from './bridge'
import type {
  DbConnectionConfig,
  DbError,
  LegacyImportPreview,
  LegacyImportResult,
  LegacySettingsDetection,
  OldLumoTraySettings,
  OldSettings,
  PioneerRequestHeaders,
  PrimeImportDefaults,
  PrimeImportLocation,
  PrimeImportRow,
  PrinterError,
  PrinterInfo,
  ScriptProSftpSettings,
  ScriptProStatusRow,
  SettingsError,
  SFTPConnectionConfig,
  SFTPError,
} from './command-records'

export type CommandResponse<T, E> = { status: 'success'; data: T } | { status: 'error'; error: E }

export const isDevMode = () => invoke<boolean>('is_dev_mode')
/** The build's 10-character PioneerRx vendor key. */
export const getPioneerVendorKey = () => invoke<string>('get_pioneer_vendor_key')
/** The chosen folder's full path, or null when the user cancels. */
export const pickFolder = () => invoke<string | null>('pick_folder')
export const restartWorker = () => invoke<null>('restart_worker')
/** Answers at once; the watcher follows the stored settings file shortly after. */
export const restartWatcher = () => invoke<null>('restart_watcher')
export const listPrinters = () => invoke<CommandResponse<PrinterInfo[], PrinterError>>('list_printers')
export const printPdf = (args: { pdfBytes: Uint8Array | number[]; printerName: string; copies: number }) =>
  invoke<CommandResponse<null, PrinterError>>('print_pdf', args)

/** Success data: "Connection successful! Server: " and the server's version. */
export const testDbConnection = (args: { config: DbConnectionConfig }) =>
  invoke<CommandResponse<string, DbError>>('test_db_connection', args)
/** Success data: the id of the kept connection settings. */
export const dbConnect = (args: { config: DbConnectionConfig }) =>
  invoke<CommandResponse<string, DbError>>('db_connect', args)
/** Parameters are written @P1, @P2, ... in the query and bound from `values` in order. */
export const dbSelect = <Row = Record<string, unknown>>(args: { id: string; query: string; values: unknown[] }) =>
  invoke<CommandResponse<Row[], DbError>>('db_select', args)
/** Success data: the number of rows the statement affected. */
export const dbExecute = (args: { id: string; query: string; values: unknown[] }) =>
  invoke<CommandResponse<number, DbError>>('db_execute', args)

/** Success data: the login's current directory on the server, or "". */
export const testSftpConnection = (args: { settings: ScriptProSftpSettings }) =>
  invoke<CommandResponse<string, SFTPError>>('test_sftp_connection', args)
/** Success data: the id of the connection kept for later uploads. */
export const sftpConnect = (args: { config: SFTPConnectionConfig }) =>
  invoke<CommandResponse<string, SFTPError>>('sftp_connect', args)
/** Success data: whether the settings' folderPath exists on the server. */
export const testSftpPath = (args: { settings: ScriptProSftpSettings }) =>
  invoke<CommandResponse<boolean, SFTPError>>('test_sftp_path', args)
/** Success data: the remote path of the uploaded file. */
export const sendCsvToSftp = (args: {
  connectionId: string
  settings: ScriptProSftpSettings
  data: ScriptProStatusRow[]
}) => invoke<CommandResponse<string, SFTPError>>('send_csv_to_sftp', args)

/** PioneerRx's answer body whatever its status; "true" means the credentials are accepted. */
export const testPioneerConnection = (args: { apiKey: string; privateKey: string; baseUrl: string }) =>
  invoke<string>('test_pioneer_connection', args)
/** PioneerRx's answer body whatever its status. */
export const handlePioneerApiRequest = (args: {
  requestUrl: string
  payloadString: string
  headers: PioneerRequestHeaders
}) => invoke<string>('handle_pioneer_api_request', args)

export const syncPrimeOrders = () => invoke<null>('sync_prime_orders')
export const clearCanceledPrimeOrders = () => invoke<null>('clear_canceled_prime_orders')
/** Why import.csv stands refused, or null while the watcher takes it in. */
export const getPrimeImportRefusal = () => invoke<string | null>('get_prime_import_refusal')
/** Also answers null, without polling, when the courier is not configured. */
export const syncComputerOrders = () => invoke<null>('sync_computer_orders')
export const clearCanceledComputerOrders = () => invoke<null>('clear_canceled_computer_orders')

export const getLegacyPassword = (args: { target: string; user: string }) =>
  invoke<CommandResponse<string, SettingsError>>('get_legacy_password', args)
export const detectOldSettings = () =>
  invoke<CommandResponse<LegacySettingsDetection<OldSettings>, SettingsError>>('detect_old_settings')
export const detectOldSettingsLumoTray = () =>
  invoke<CommandResponse<LegacySettingsDetection<OldLumoTraySettings>, SettingsError>>('detect_old_settings_lumo_tray')

export const previewLegacyPrimeRxOrdersImport = () =>
  invoke<CommandResponse<LegacyImportPreview, SettingsError>>('preview_legacy_prime_rx_orders_import')
export const previewLegacyComputerRxOrdersImport = () =>
  invoke<CommandResponse<LegacyImportPreview, SettingsError>>('preview_legacy_computer_rx_orders_import')
export const previewLegacyPioneerOrdersImport = () =>
  invoke<CommandResponse<LegacyImportPreview, SettingsError>>('preview_legacy_pioneer_orders_import')
export const migrateLegacyPrimeRxOrders = () =>
  invoke<CommandResponse<LegacyImportResult, SettingsError>>('migrate_legacy_prime_rx_orders')
export const migrateLegacyComputerRxOrders = () =>
  invoke<CommandResponse<LegacyImportResult, SettingsError>>('migrate_legacy_computer_rx_orders')
export const migrateLegacyPioneerOrders = () =>
  invoke<CommandResponse<LegacyImportResult, SettingsError>>('migrate_legacy_pioneer_orders')

/** The rows taken into `prime`, [] when none. */
export const processCsvFiles = (args: {
  filePath: string
  locationData: PrimeImportLocation
  defaultData: PrimeImportDefaults
  addNewLine: boolean
  verboseLogging: boolean
}) => invoke<PrimeImportRow[]>('process_csv_files', args)

// A function's name in snake_case: the command it sends (its test holds each to that).
type SnakeCase<Name extends string, Done extends string = ''> = Name extends `${infer Head}${infer Rest}`
  ? SnakeCase<Rest, `${Done}${Head extends Lowercase<Head> ? Head : `_${Lowercase<Head>}`}`>
  : Done

/** Every backend command's name, read off the functions above. */
export type CommandName = SnakeCase<keyof typeof import('./commands')>
