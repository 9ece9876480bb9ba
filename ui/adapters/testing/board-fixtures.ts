// A board system under test: the migrated database with `prime` or `computer` rows
// as the backend imports them, a courier on the fake HTTP client that books every
// order unless told otherwise, printing that records its jobs, and the real adapter.
/// <reference types="node" />
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { vi } from 'vitest'
import { AppSettings } from '../../settings/app-settings'
import { defaultSettings, type StoredSettings } from '../../settings/model'
import {
  installFakeShell,
  type FakeShell,
  type Handlers,
  type HttpAnswer,
  type HttpRequest,
} from '../../shell/testing/fake-shell'
import { migratedDatabase } from '../../shell/testing/sqlite-service'
import { initAppDb } from '../../courier/app-db'
import { ComputerRXPlugin } from '../computer-rx'
import { PrimeRXPlugin } from '../prime-rx'
import type { PharmacyPlugin } from '../plugin'
import { pluginRegistry } from '../registry'

export type BoardSystem = 'PrimeRX' | 'ComputerRX'
/** The board operations both adapters have. */
export type BoardAdapter = Required<Omit<PharmacyPlugin, 'searchCustomer' | 'afterShipmentCreated' | 'processCSVFiles'>>

export const priceSets = [
  { ID: 3, Name: 'Same', ServiceLevel: 'Same Day' },
  { ID: 7, Name: 'Next', ServiceLevel: 'Next Day' },
]
export const servedZip = '73301'

/** Columns of one imported row; the key column and status are added by `seed`. */
export function importedColumns(tag: string, extra: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    description: `Items of ${tag}`,
    rx_list: `RX-${tag}`,
    comments: `Leave ${tag} at the door`,
    reference_number: `REF-${tag}`,
    price_set_id: '3',
    price_set_text: 'Same Day',
    declared_value: '',
    refrigerated: 1,
    collection_signature_required: 0,
    delivery_signature_required: 1,
    suppress_user_notification: 'imported-flag',
    tracking_number: '',
    created_date: '2026-12-01 09:00:00',
    delivery_date: '',
    collection_location_contact_name: 'Pat Doe',
    collection_location_company_name: 'Main Street Pharmacy',
    collection_location_address_line_1: '100 Main St',
    collection_location_address_line_2: '',
    collection_location_city: 'Austin',
    collection_location_state: 'TX',
    collection_location_postal_code: '73301',
    collection_location_country: 'USA',
    collection_location_comments: 'pickup at the back',
    collection_location_email: 'rx@example.com',
    collection_location_phone: '512-555-0100',
    collection_location_category: 'pharmacy',
    collection_location_latitude_longitude: '30.26,-97.74',
    delivery_location_contact_name: `Patient ${tag}`,
    delivery_location_company_name: '',
    delivery_location_address_line_1: `${tag} Oak Ave`,
    delivery_location_address_line_2: 'Apt 2',
    delivery_location_city: 'Austin',
    delivery_location_state: 'TX',
    delivery_location_postal_code: servedZip,
    delivery_location_country: 'USA',
    delivery_location_comments: 'gate code 12',
    delivery_location_email: `${tag}@example.com`,
    delivery_location_phone: '512-555-0142',
    delivery_location_category: 'home',
    delivery_location_latitude_longitude: '30.27,-97.75',
    ...extra,
  }
}

const keyOf = (system: BoardSystem) => (system === 'PrimeRX' ? 'order_id' : 'ticket_number')
export const tableOf = (system: BoardSystem) => (system === 'PrimeRX' ? 'prime' : 'computer')

// Labels read the page's logo from its own assets.
const logo = readFileSync(join(import.meta.dirname, '../../public/images/print_logo_stacked.png'))
const pageAssets = async (url: string) =>
  url === '/images/print_logo_stacked.png' ? new Response(logo) : new Response('', { status: 404 })

export type BoardRig = Awaited<ReturnType<typeof startBoardRig>>

/**
 * `courier` answers the order posts (default: booked as TRK-{n}); the fake shell
 * also takes extra commands, such as the backend's sync.
 */
export async function startBoardRig(
  system: BoardSystem,
  options: {
    courier?: (order: Record<string, unknown>, request: HttpRequest) => HttpAnswer | Promise<HttpAnswer> | undefined
    commands?: Handlers
    verboseLogging?: boolean
  } = {},
) {
  const sqlite = migratedDatabase()
  vi.stubGlobal('fetch', pageAssets)
  let booked = 0
  const printJobs: Array<{ printerName: string; copies: number }> = []
  let printAnswer: unknown = { status: 'success', data: null }
  const answer = (request: HttpRequest): HttpAnswer | Promise<HttpAnswer> => {
    const json = (body: unknown): HttpAnswer => ({ status: 200, body: JSON.stringify(body) })
    if (request.url.endsWith('/api/PriceSets')) return json(priceSets)
    if (request.url.endsWith('/api/ServiceAreas')) return json([servedZip])
    if (request.url.endsWith('/api/Orders') && request.method === 'POST') {
      const order = JSON.parse(request.body) as Record<string, unknown>
      return (
        options.courier?.(order, request) ?? json({ ...order, ID: 1000 + ++booked, TrackingNumber: `TRK-${booked}` })
      )
    }
    return { status: 404, body: '' }
  }
  const shell: FakeShell = installFakeShell({
    http: answer,
    commands: {
      ...sqlite.handlers,
      print_pdf: ({ printerName, copies }) => (
        printJobs.push({ printerName: printerName as string, copies: copies as number }),
        printAnswer
      ),
      ...options.commands,
    },
  })

  const settings: StoredSettings = defaultSettings()
  const pharmacySettings =
    system === 'PrimeRX'
      ? {
          primeImportPath: 'C:\\Prime',
          primeExportPath: 'C:\\Prime\\out',
          createNewLine: false,
          verboseLogging: options.verboseLogging ?? false,
          locationDefaults: {
            defaultPriceLevelId: '3',
            defaultPriceLevelString: 'Same Day',
            refreshRate: 1,
            deliveryHistory: 7,
          },
        }
      : {
          computerImportExportPath: '/io',
          computerSystemDataPath: '/data',
          verboseLogging: options.verboseLogging ?? false,
          locationDefaults: {
            defaultPriceLevelId: '3',
            defaultPriceLevelString: 'Same Day',
            refreshRate: 1,
            deliveryHistory: 7,
          },
        }
  settings.pharmacy = { currentSelection: system, settings: pharmacySettings } as StoredSettings['pharmacy']
  settings.courier = { apiUrl: 'https://courier.localhost', apiKey: 'KEY' }
  settings.location = {
    address1: '100 Main St',
    company: 'Main Street Pharmacy',
    suite: '',
    city: 'Austin',
    state: 'TX',
    zipCode: '73301',
    contact: 'Pat Doe',
    phoneNumber: '512-555-0100',
  }
  settings.printer = { selectedPrinter: 'Label_Printer', includeDescription: false, includeSpecialInstructions: false }
  AppSettings.setCurrent(settings)

  await initAppDb()
  const plugin: BoardAdapter = system === 'PrimeRX' ? new PrimeRXPlugin() : new ComputerRXPlugin()
  pluginRegistry.clear()
  pluginRegistry.register(plugin)
  await plugin.initialize(AppSettings.current.pharmacy.settings, { settings: AppSettings.current })
  pluginRegistry.setActive(plugin)

  return {
    sqlite,
    shell,
    plugin,
    printJobs,
    answerPrintsWith: (envelope: unknown) => (printAnswer = envelope),
    orderPosts: () =>
      shell.httpRequests
        .filter((r) => r.method === 'POST' && r.url.endsWith('/api/Orders'))
        .map((r) => JSON.parse(r.body)),
    seed(id: string, status: number, columns: Record<string, unknown> = {}) {
      const notes = system === 'PrimeRX' ? { notes: `notes of ${id}` } : {}
      const all = { [keyOf(system)]: id, status, ...notes, ...importedColumns(id, columns) }
      sqlite.execute(
        `INSERT INTO ${tableOf(system)} (${Object.keys(all)}) VALUES (${Object.keys(all).map(() => '?')})`,
        Object.values(all),
      )
    },
    row: (id: string) =>
      sqlite.select(`SELECT * FROM ${tableOf(system)} WHERE ${keyOf(system)} = ?`, [id])[0] as
        Record<string, unknown> | undefined,
    statuses: () =>
      Object.fromEntries(
        sqlite
          .select(`SELECT ${keyOf(system)} AS id, status FROM ${tableOf(system)} ORDER BY id`)
          .map((r) => [r.id, r.status]),
      ),
    stop() {
      vi.unstubAllGlobals()
      shell.uninstall()
      sqlite.close()
      pluginRegistry.clear()
    },
  }
}
