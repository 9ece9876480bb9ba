import { flushPromises } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { initializeActivePlugin } from '../adapters/initialize'
import type { PluginResult } from '../courier/pharmacy-records'
import { registerScriptedPlugins } from '../adapters/testing/fake-plugin'
import { installFakeShell, type FakeShell } from '../shell/testing/fake-shell'
import { recordToasts } from '../shell/testing/toasts'
import { AppSettings } from './app-settings'
import * as m from './model'
import { useSettingsView, type SettingsSection } from './use-settings-view'

let shell: FakeShell
let adapterAnswers: PluginResult[]

const stored = {
  pharmacy: {
    currentSelection: 'Liberty',
    settings: {
      database: { host: 'sql1', port: 1433, instance: '', database: 'Rx', username: 'sa', password: '' },
      searchOption: 'RX',
      verboseLogging: false,
    },
  },
  courier: { apiUrl: 'https://api.courier.test', apiKey: '' },
  location: {
    address1: '1 Main St',
    company: 'Rx',
    suite: '',
    city: 'Town',
    state: 'TX',
    zipCode: '75001',
    contact: 'Ann',
    phoneNumber: '5550100',
  },
  printer: { selectedPrinter: 'Zebra', includeDescription: false, includeSpecialInstructions: false },
}

async function openScreen(options: { version?: unknown } = {}) {
  shell = installFakeShell({
    files: { 'settings.json': { settings: stored } },
    credentials: { 'courier-api-key': 'ck_stored', 'liberty-database-password': 'stored-pw' },
    failing: options.version === undefined ? {} : { 'plugin:app|version': options.version },
  })
  await AppSettings.load()
  const view = useSettingsView()
  await flushPromises()
  return view
}

const snapshot = () => JSON.stringify([[...shell.files], [...shell.credentials]])

beforeEach(() => {
  AppSettings.activateWith(initializeActivePlugin)
  adapterAnswers = []
  registerScriptedPlugins(adapterAnswers)
  for (const method of ['info', 'warn', 'error'] as const) vi.spyOn(console, method).mockImplementation(() => {})
})

afterEach(() => {
  shell.uninstall()
  vi.restoreAllMocks()
})

type View = Awaited<ReturnType<typeof openScreen>>

describe('Save refuses what fails a check', () => {
  it.each<[string, SettingsSection, (v: View) => void, SettingsSection, Record<string, unknown>]>([
    [
      'a courier key emptied, saved from Pharmacy',
      'pharmacy',
      (v) => (v.localSettings.courier.apiKey = ''),
      'courier',
      { courier: { apiKey: 'API Key is required' } },
    ],
    [
      'a printer that is not a name, saved from Updates',
      'updates',
      (v) => ((v.localSettings.printer as { selectedPrinter?: unknown }).selectedPrinter = undefined),
      'printing',
      { printer: { selectedPrinter: 'You must select a printer' } },
    ],
    [
      'a courier address that is no URL',
      'courier',
      (v) => (v.localSettings.courier.apiUrl = 'courier'),
      'courier',
      { courier: { apiUrl: 'Must be a valid URL' } },
    ],
    [
      'a courier address over plain http',
      'courier',
      (v) => (v.localSettings.courier.apiUrl = 'http://api.courier.test'),
      'courier',
      { courier: { apiUrl: 'Must be a secure address starting with https://' } },
    ],
    [
      'a location and a key both empty',
      'location',
      (v) => ((v.localSettings.location.city = ''), (v.localSettings.courier.apiKey = '')),
      'location',
      { location: { city: 'City is required' }, courier: { apiKey: 'API Key is required' } },
    ],
    [
      'a printer that is not a name',
      'printing',
      (v) => ((v.localSettings.printer as { selectedPrinter?: unknown }).selectedPrinter = undefined),
      'printing',
      { printer: { selectedPrinter: 'You must select a printer' } },
    ],
    [
      'Prime RX without an import folder, saved from Courier',
      'courier',
      (v) => {
        v.selectedSystem.value = 'PrimeRX'
        ;(v.localSettings.pharmacy.settings as m.PrimeRXPharmacySettings).primeExportPath = 'C:\\Rx\\out'
      },
      'pharmacy',
      { pharmacy: { primeImportPath: 'Import path is required' } },
    ],
    [
      'Liberty with an empty host',
      'location',
      (v) => ((v.localSettings.pharmacy.settings as m.LibertyPharmacySettings).database.host = ''),
      'pharmacy',
      { pharmacy: { database: { host: 'Host is required' } } },
    ],
    [
      'Custom QR with two fields on one position',
      'printing',
      (v) => {
        v.selectedSystem.value = 'CustomQR'
        Object.assign(v.localSettings.pharmacy.settings, { firstNamePosition: 1, lastNamePosition: 1 })
      },
      'pharmacy',
      { pharmacy: { firstNamePosition: 'Duplicate position', lastNamePosition: 'Duplicate position' } },
    ],
  ])('%s: nothing stored, the messages where they belong', async (_, from, spoil, shownAfter, messages) => {
    const view = await openScreen()
    const before = snapshot()
    const current = JSON.stringify(AppSettings.current)
    view.activeSection.value = from
    spoil(view)
    const toasts = recordToasts()
    await view.handleSave()

    expect(toasts()).toEqual([['error', 'One or more validation errors occured']])
    expect(view.activeSection.value).toBe(shownAfter)
    expect(view.sectionErrors).toMatchObject(messages)
    const mapOf = { pharmacy: 'pharmacy', courier: 'courier', location: 'location', printing: 'printer' } as const
    expect(view.failedSections.value).toEqual(
      (['pharmacy', 'courier', 'location', 'printing'] as const).filter((section) => mapOf[section] in messages),
    )
    for (const section of ['courier', 'location', 'printer', 'pharmacy'] as const) {
      if (!(section in messages))
        expect(JSON.stringify(view.sectionErrors[section]), section).not.toMatch(/required|URL|position|printer/)
    }
    expect(snapshot()).toBe(before)
    expect(JSON.stringify(AppSettings.current)).toBe(current)
    expect(view.isSaving.value).toBe(false)
  })

  it('clears the messages of the last Save once the values pass', async () => {
    const view = await openScreen()
    view.localSettings.location.city = ''
    await view.handleSave()
    view.localSettings.location.city = 'Town'
    await view.handleSave()
    expect(view.sectionErrors.location).toEqual({})
    expect(view.failedSections.value).toEqual([])
  })
})

describe('Save stores', () => {
  const storedSettings = () => (shell.files.get('settings.json') as { settings: m.StoredSettings }).settings

  it("a copy of the screen's settings, and later edits stay on the screen", async () => {
    const view = await openScreen()
    view.localSettings.courier.apiKey = 'ck_new-key'
    view.localSettings.location.city = 'Newtown'
    const toasts = recordToasts()
    await view.handleSave()

    expect(toasts()).toEqual([['success', 'Settings Saved']])
    expect(shell.credentials.get('courier-api-key')).toBe('ck_new-key')
    expect(storedSettings().location.city).toBe('Newtown')
    view.localSettings.location.city = 'Unsaved'
    expect(AppSettings.current.location.city).toBe('Newtown')
  })

  it('reports an adapter that fails after the settings were stored', async () => {
    const view = await openScreen()
    adapterAnswers.push({ status: 'error', error: { type: 'connection', message: 'Login failed for user sa' } })
    view.localSettings.location.city = 'Newtown'
    const toasts = recordToasts()
    await view.handleSave()
    expect(toasts()).toEqual([
      ['error', 'Settings saved, but Liberty could not be initialised: Login failed for user sa'],
    ])
    expect(storedSettings().location.city).toBe('Newtown')
  })

  it('reports a store that cannot be written, and frees the button', async () => {
    const view = await openScreen()
    shell.failing['plugin:store|save'] = 'disk full'
    const toasts = recordToasts()
    await view.handleSave()
    expect(toasts()).toEqual([['error', 'Failed to save settings: disk full']])
    expect(view.isSaving.value).toBe(false)
  })
})

describe("the screen's own memory", () => {
  it('gives each system back as it was edited within the visit, and the stored one on the next visit', async () => {
    const view = await openScreen()
    const liberty = view.localSettings.pharmacy.settings as m.LibertyPharmacySettings
    liberty.searchOption = 'BZQ'
    view.selectedSystem.value = 'Pioneer'
    // A system not yet seen in this visit: its defaults, with the connection carried over.
    expect(view.localSettings.pharmacy.settings).toEqual({ ...m.defaultPioneerSettings(), database: liberty.database })
    view.selectedSystem.value = 'PrimeRX'
    ;(view.localSettings.pharmacy.settings as m.PrimeRXPharmacySettings).primeImportPath = '/rx/in'
    view.selectedSystem.value = 'Liberty'
    expect(view.localSettings.pharmacy.settings).toEqual({ ...liberty, searchOption: 'BZQ' })
    view.selectedSystem.value = 'PrimeRX'
    expect((view.localSettings.pharmacy.settings as m.PrimeRXPharmacySettings).primeImportPath).toBe('/rx/in')
    expect(AppSettings.current.pharmacy.currentSelection).toBe('Liberty')

    const again = useSettingsView()
    expect(again.localSettings.pharmacy).toEqual(AppSettings.current.pharmacy)
    expect(again.activeSection.value).toBe('pharmacy')
  })

  it.each([
    ['read', undefined, '1.0.7'],
    ['not readable', 'no app info', ''],
  ])('shows the version when it can be %s', async (_, failure, shown) => {
    const view = await openScreen({ version: failure })
    expect(view.appVersion.value).toBe(shown)
  })
})
