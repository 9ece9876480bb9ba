// ScriptPro: the customer is read straight out of the scanned "~"-separated batch text;
// once the courier order exists a one-row shipping-status file goes to the pharmacy's
// SFTP server.
import { toast } from '../components/toast'
import type { SFTPConfig, ScriptProDatabaseSettings } from '../settings/model'
import type { ScriptProStatusRow, SFTPError } from '../shell/command-records'
import { isError, isSuccess } from '../shell/result'
import { notInitialized, type PharmacyPlugin, type PluginContext, type ShipmentInfo } from './plugin'
import { failed, succeeded, type CustomerData, type PluginResult } from '../courier/pharmacy-records'
import { SftpConnection, sftpErrorText, type SftpResponse } from './sftp-connection'
import { logIfVerbose } from './verbose-log'

const fieldCount = 9

/** Batch, name, street, city, state, ZIP, phone, e-mail; a missing field is empty. */
export function scriptProCustomer(scanned: string): CustomerData {
  const fields = scanned.split('~').slice(0, fieldCount)
  const field = (n: number) => (fields[n - 1] ?? '').trim()
  const [firstName = '', ...rest] = field(2)
    .split(' ')
    .map((piece) => piece.trim())
    .filter(Boolean)
  return {
    firstName,
    lastName: rest.join(' '),
    address: field(3),
    city: field(4),
    state: field(5),
    zipCode: field(6),
    phone: field(7),
    email: field(8),
    company: '',
    searchedValue: scanned,
  }
}

export function scriptProStatusRow(shipment: ShipmentInfo, customer: CustomerData): ScriptProStatusRow {
  const order = shipment.order as {
    TrackingNumber?: unknown
    TotalCost?: unknown
    CollectionArrivalWindow?: { EarliestTime?: unknown } | null
  }
  return {
    BatchIdentifier: customer.searchedValue.split('~')[0],
    Carrier: 'lumo',
    Service: shipment.serviceType,
    // The backend refuses a row whose tracking number or cost is missing or of the wrong kind.
    TrackingNumber: order.TrackingNumber as string,
    ShippingCharges: order.TotalCost as number,
    ShipmentDate: (order.CollectionArrivalWindow?.EarliestTime as string | undefined) ?? '',
    ShippedStreet: customer.address,
    ShippedCity: customer.city,
    ShippedState: customer.state,
    ShippedZip: customer.zipCode,
  }
}

const canConnect = (server: SFTPConfig) =>
  server.password !== '' && server.port !== 0 && server.serverHost !== '' && server.username !== ''

const sameServer = (a: SFTPConfig, b: SFTPConfig) =>
  a.serverHost === b.serverHost && a.port === b.port && a.username === b.username && a.password === b.password

// Failures of the kept session itself, which a new connection can mend.
const lostConnection = (error: SFTPError) =>
  error.type === 'tcp' ||
  /^(No active SFTP connection found for id|Failed to open SFTP subsystem)/.test(sftpErrorText(error))

export class ScriptProPlugin implements PharmacyPlugin {
  readonly id = 'ScriptPro'
  readonly name = 'Script Pro'
  readonly version = '1.0.0'
  private settings: ScriptProDatabaseSettings | undefined
  private sftp: SftpConnection | undefined
  // Outlives cleanup: the backend cannot close a connection, so an unchanged server reuses it.
  private kept: { server: SFTPConfig; connection: SftpConnection } | undefined

  async initialize(given: unknown, _context?: PluginContext): Promise<PluginResult> {
    this.settings = given as ScriptProDatabaseSettings
    this.sftp = undefined
    const server = this.settings.server
    if (canConnect(server)) {
      const connected = await this.connect(server)
      if (isSuccess(connected)) {
        this.sftp = connected.data
        toast.info('Connected to SFTP server')
      } else toast.error('Failed to connect to SFTP server.')
    }
    return succeeded(undefined)
  }

  async cleanup(): Promise<void> {
    this.settings = undefined
    this.sftp = undefined
  }

  getSearchLabel(): string {
    return ''
  }

  getSettingsComponent(): string {
    return 'ScriptProSetup'
  }

  async validateSettings(given: unknown): Promise<PluginResult<true>> {
    const tested = await SftpConnection.testConnection(given as ScriptProDatabaseSettings)
    return isSuccess(tested) ? succeeded(true) : failed('validation', sftpErrorText(tested.error))
  }

  async searchCustomer(scanned: string): Promise<PluginResult<CustomerData>> {
    if (!this.settings) return notInitialized()
    return succeeded(scriptProCustomer(scanned))
  }

  /** Never stops the label: a failed upload is shown, and the booked order still prints. */
  async afterShipmentCreated(shipment: ShipmentInfo, customer: CustomerData): Promise<PluginResult> {
    const settings = this.settings
    if (!settings) return notInitialized()
    if (!this.sftp) {
      const connected = await this.connect(settings.server)
      if (isError(connected))
        return failed('connection', `Failed to connect to SFTP server: ${sftpErrorText(connected.error)}`)
      this.sftp = connected.data
    }
    const rows = [scriptProStatusRow(shipment, customer)]
    let uploaded = await this.sftp.sendCsvToSFTP(settings, rows)
    if (isError(uploaded) && lostConnection(uploaded.error)) {
      this.forget()
      const again = await this.connect(settings.server)
      if (isSuccess(again)) {
        this.sftp = again.data
        uploaded = await again.data.sendCsvToSFTP(settings, rows)
      } else uploaded = again
    }
    if (isError(uploaded)) {
      const message = `ScriptPro status upload failed: ${sftpErrorText(uploaded.error)}`
      console.error(message)
      toast.error(message)
    } else logIfVerbose(settings, `ScriptPro status file uploaded: ${uploaded.data}`)
    return succeeded(undefined)
  }

  private async connect(server: SFTPConfig): Promise<SftpResponse<SftpConnection>> {
    if (this.kept && sameServer(this.kept.server, server)) return { status: 'success', data: this.kept.connection }
    const connected = await SftpConnection.connect(server)
    if (isSuccess(connected)) this.kept = { server: { ...server }, connection: connected.data }
    return connected
  }

  private forget() {
    this.sftp = undefined
    this.kept = undefined
  }
}
