// The search-and-ship screen's native side for its tests: a courier on the fake
// shell's HTTP client that answers as scripted, the migrated database, and a
// printer that answers as told; with the settings and adapter of a pharmacy.
import { vi } from 'vitest'
import { CustomQRPlugin } from '../../adapters/custom-qr'
import type { PharmacyPlugin } from '../../adapters/plugin'
import { pluginRegistry, type PluginRegistry } from '../../adapters/registry'
import { AppSettings } from '../../settings/app-settings'
import { defaultSettings, type StoredSettings } from '../../settings/model'
import { fakePlugin } from '../../adapters/testing/fake-plugin'
import { installFakeShell, type HttpAnswer, type HttpRequest } from '../../shell/testing/fake-shell'
import { migratedDatabase } from '../../shell/testing/sqlite-service'
import { initAppDb } from '../../courier/app-db'

export const levels = [
  { ID: 7, Name: 'Standard', ServiceLevel: 'Standard' },
  { ID: 9, Name: 'Next', ServiceLevel: 'Next Day' },
]
export const qr = 'RX42|Ann|Lee|1 Main St|Austin|TX|73301|512-555-0100'
export const qrSettings = {
  delimiterSelect: '3',
  verboseLogging: false,
  uniqueIdentifierPosition: 1,
  firstNamePosition: 2,
  lastNamePosition: 3,
  addressOnePosition: 4,
  cityPosition: 5,
  statePosition: 6,
  zipCodePosition: 7,
  phonePosition: 8,
}

/** An adapter whose search finds Ann Lee, with the record's `metadata`. */
export const found = (metadata?: Record<string, unknown>): PharmacyPlugin =>
  fakePlugin('any', {
    searchCustomer: async (query) => ({
      status: 'success',
      data: {
        firstName: 'Ann',
        lastName: 'Lee',
        address: '1 Main',
        city: 'Austin',
        state: 'TX',
        zipCode: '73301',
        phone: '5125550100',
        email: '',
        company: '',
        searchedValue: query,
        metadata,
      },
    }),
  }).plugin

export const json = (body: unknown, status = 200): HttpAnswer => ({ status, body: JSON.stringify(body) })

function settingsFor(selection: string, pharmacySettings: Record<string, unknown>): StoredSettings {
  const s = defaultSettings()
  s.pharmacy = { currentSelection: selection, settings: pharmacySettings } as StoredSettings['pharmacy']
  s.courier = { apiUrl: 'http://127.0.0.1:9', apiKey: 'KEY' }
  s.location = {
    address1: '9 Depot Rd',
    company: 'Main Pharmacy',
    city: 'Austin',
    state: 'TX',
    zipCode: '73301',
    contact: 'Bo',
    phoneNumber: '512-555-0199',
  }
  s.printer = { selectedPrinter: 'Zebra' }
  return s
}

/**
 * Makes `selection` the pharmacy in use and the adapter, initialised on its settings,
 * the active one of `registry`. The courier client and the label printer read the
 * settings in use, and the shipment record and the courier attempt name the active
 * adapter's system.
 */
export async function usePharmacy(
  adapter: PharmacyPlugin = new CustomQRPlugin(),
  selection = 'CustomQR',
  pharmacySettings: Record<string, unknown> = qrSettings,
  registry: PluginRegistry = pluginRegistry,
): Promise<PharmacyPlugin> {
  AppSettings.setCurrent(settingsFor(selection, pharmacySettings))
  await adapter.initialize(pharmacySettings, { settings: AppSettings.current })
  registry.register(adapter)
  registry.setActive(adapter)
  return adapter
}

type CourierScript = { levels: HttpAnswer; zip: HttpAnswer; order: HttpAnswer | (() => Promise<HttpAnswer>) }

export async function startDirectShipRig() {
  const courier: CourierScript = {
    levels: json(levels),
    zip: json(true),
    order: json({ ID: 501, TrackingNumber: 'TRK501' }),
  }
  const printer = { answer: { status: 'success', data: null } as unknown }
  const answer = (request: HttpRequest): HttpAnswer | Promise<HttpAnswer> => {
    if (request.url.endsWith('/api/PriceSets')) return courier.levels
    if (request.url.includes('/api/ServiceAreas/')) return courier.zip
    if (request.url.endsWith('/api/Orders'))
      return typeof courier.order === 'function' ? courier.order() : courier.order
    return { status: 404 }
  }
  pluginRegistry.clear()
  const sqlite = migratedDatabase()
  const shell = installFakeShell({ http: answer, commands: { ...sqlite.handlers, print_pdf: () => printer.answer } })
  // The screen logs every failure these tests provoke.
  for (const method of ['info', 'error', 'warn'] as const) vi.spyOn(console, method).mockImplementation(() => {})
  // The page's own fetch goes to no server in these tests.
  vi.stubGlobal('fetch', async () => new Response('', { status: 404 }))
  await initAppDb()
  return {
    courier,
    printer,
    shell,
    sqlite,
    orderPosts: () => shell.httpRequests.filter((r) => r.url.endsWith('/api/Orders')),
    zipChecks: () =>
      shell.httpRequests.filter((r) => r.url.includes('/api/ServiceAreas/')).map((r) => r.url.split('/').pop()),
    /** The copies of each print job sent. */
    jobs: () => shell.commandsCalled('print_pdf').map((m) => (m.args as { copies: number }).copies),
    shipments: () => sqlite.select('select pharmacy_software, tracking_number, pharmacy_reference from shipments'),
    attempts: () =>
      sqlite.select('select pharmacy_software, order_ref, customer, courier_order_id from courier_attempts'),
    stop() {
      shell.uninstall()
      sqlite.close()
    },
  }
}

export type DirectShipRig = Awaited<ReturnType<typeof startDirectShipRig>>
