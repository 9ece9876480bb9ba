import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { initializeActivePlugin } from '../adapters/initialize'
import { pluginRegistry } from '../adapters/registry'
import { fakePlugin } from '../adapters/testing/fake-plugin'
import { fakeVendorKey, installFakeShell, type FakeShell } from '../shell/testing/fake-shell'
import { AppSettings } from './app-settings'
import * as m from './model'
import { softwareIds } from './software'

let shell: FakeShell

beforeEach(() => {
  AppSettings.activateWith(initializeActivePlugin)
  pluginRegistry.clear()
  for (const id of softwareIds) pluginRegistry.register(fakePlugin(id).plugin)
})

afterEach(() => {
  shell?.uninstall()
  vi.restoreAllMocks()
})

const fileSettings = () => shell.files.get('settings.json')?.settings as Record<string, unknown> | undefined
const db = (password: string): m.DbConfig => ({
  host: 'sql1',
  port: 1433,
  instance: 'SQLEXPRESS',
  database: 'Rx',
  username: 'sa',
  password,
})

function settingsWith(pharmacy: m.PharmacySelection): m.StoredSettings {
  const s = m.defaultSettings()
  s.pharmacy = structuredClone(pharmacy)
  s.courier = { apiUrl: 'https://courier.test', apiKey: 'courier-secret' }
  s.location = { ...s.location, address1: '1 Main St', city: 'Town' }
  s.printer.selectedPrinter = 'Zebra'
  return s
}

// [system, its record in memory, the record in the file, the credential that holds its secret]
const systems: Array<[string, m.PharmacySelection, Record<string, unknown>, [string, string] | null]> = [
  [
    'Liberty',
    { currentSelection: 'Liberty', settings: { database: db('lib-pw'), searchOption: 'BZQ', verboseLogging: true } },
    { database: db(''), searchOption: 'BZQ', verboseLogging: true },
    ['liberty-database-password', 'lib-pw'],
  ],
  [
    'Pioneer',
    {
      currentSelection: 'Pioneer',
      settings: { database: db('pio-pw'), searchOption: 'DeliveryView', verboseLogging: false },
    },
    { database: db(''), searchOption: 'DeliveryView', verboseLogging: false },
    ['pioneer-database-password', 'pio-pw'],
  ],
  [
    'Database',
    {
      currentSelection: 'Database',
      settings: {
        ...m.defaultDatabaseSettings(),
        database: db('db-pw'),
        firstNameRequired: false,
        selectedSearchTable: { ...m.defaultDatabaseSettings().selectedSearchTable, tableName: 'Patients' },
        availableTables: [{ tableName: 'Patients', columns: ['Id'] }],
      },
    },
    {
      database: db(''),
      selectedSearchTable: { ...m.defaultDatabaseSettings().selectedSearchTable, tableName: 'Patients' },
      selectedInsertTable: m.defaultDatabaseSettings().selectedInsertTable,
      firstNameRequired: false,
      lastNameRequired: true,
      verboseLogging: false,
    },
    ['custom-database-password', 'db-pw'],
  ],
  [
    'PioneerApi',
    {
      currentSelection: 'PioneerApi',
      settings: {
        apiUrl: 'https://rx.test',
        sharedKey: 'shared',
        apiUser: 'emp1',
        apiKey: fakeVendorKey,
        verboseLogging: true,
      },
    },
    { apiUrl: 'https://rx.test', apiUser: 'emp1', apiKey: '', verboseLogging: true },
    ['pioneer-api-key', 'shared'],
  ],
  [
    'ScriptPro',
    {
      currentSelection: 'ScriptPro',
      settings: {
        server: { serverHost: 'sftp.test', port: 22, username: 'u', password: 'sp-pw' },
        verboseLogging: false,
        folderPath: '/out',
      },
    },
    {
      server: { serverHost: 'sftp.test', port: 22, username: 'u', password: '' },
      verboseLogging: false,
      folderPath: '/out',
    },
    ['script-pro-password', 'sp-pw'],
  ],
  [
    'CustomQR',
    {
      currentSelection: 'CustomQR',
      settings: { delimiterSelect: '2', firstNamePosition: 1, zipCodePosition: 5, verboseLogging: false },
    },
    { delimiterSelect: '2', firstNamePosition: 1, zipCodePosition: 5, verboseLogging: false },
    null,
  ],
  [
    'PrimeRX',
    {
      currentSelection: 'PrimeRX',
      settings: { ...m.defaultPrimeRXSettings(), primeImportPath: '/in', primeExportPath: '/out', createNewLine: true },
    },
    {
      primeImportPath: '/in',
      primeExportPath: '/out',
      createNewLine: true,
      verboseLogging: false,
      locationDefaults: m.defaultLocationDefaults(),
    },
    null,
  ],
  [
    'ComputerRX',
    {
      currentSelection: 'ComputerRX',
      settings: { ...m.defaultComputerRXSettings(), computerImportExportPath: '/io', computerSystemDataPath: '/sys' },
    },
    {
      computerImportExportPath: '/io',
      computerSystemDataPath: '/sys',
      verboseLogging: false,
      locationDefaults: m.defaultLocationDefaults(),
    },
    null,
  ],
]

describe('save then load', () => {
  it.each(systems)(
    '%s: secrets only in the credential store, every stored field restored',
    async (_, pharmacy, inFile, secret) => {
      shell = installFakeShell()
      AppSettings.setCurrent(settingsWith(structuredClone(pharmacy)))
      expect(await AppSettings.save()).toEqual({ success: true })

      expect(fileSettings()).toEqual({
        pharmacy: { currentSelection: pharmacy.currentSelection, settings: inFile },
        courier: { apiUrl: 'https://courier.test', apiKey: '' },
        location: settingsWith(pharmacy).location,
        printer: settingsWith(pharmacy).printer,
      })
      expect(Object.fromEntries(shell.credentials)).toEqual({
        'courier-api-key': 'courier-secret',
        ...(secret ? { [secret[0]]: secret[1] } : {}),
      })

      AppSettings.resetCurrent()
      expect(await AppSettings.load()).toEqual({ success: true })
      const expected = settingsWith(structuredClone(pharmacy))
      if (pharmacy.currentSelection === 'Database')
        (expected.pharmacy.settings as m.DatabasePharmacySettings).availableTables = []
      expect(AppSettings.current).toEqual(expected)
      expect(AppSettings.isFirstTime).toBe(false)
      expect(AppSettings.isValid()).toBe(true)
    },
  )

  it('writes no secret and no file for a system outside the eight', async () => {
    shell = installFakeShell()
    const s = settingsWith(systems[0][1])
    ;(s.pharmacy as { currentSelection: string }).currentSelection = 'Foo'
    AppSettings.setCurrent(s)
    await expect(AppSettings.save()).rejects.toThrow('Unknown pharmacy type')
    expect(shell.credentials.size).toBe(0)
    expect(shell.files.has('settings.json')).toBe(false)
  })

  it('rejects when a credential cannot be written, and does not rewrite the file', async () => {
    shell = installFakeShell({ failing: { 'plugin:keyring|set_password': 'Platform secure storage failure: locked' } })
    AppSettings.setCurrent(settingsWith(systems[6][1]))
    await expect(AppSettings.save()).rejects.toBe('Platform secure storage failure: locked')
    expect(shell.files.has('settings.json')).toBe(false)
  })

  it('says the settings were saved when only the adapter fails', async () => {
    shell = installFakeShell()
    pluginRegistry.register(
      fakePlugin('Liberty', {
        initialize: async () => ({ status: 'error', error: { type: 'connection', message: 'TCP error: refused' } }),
      }).plugin,
    )
    AppSettings.setCurrent(settingsWith(structuredClone(systems[0][1])))
    expect(await AppSettings.save()).toEqual({
      success: false,
      saved: true,
      error: {
        type: 'connection',
        message: 'Settings saved, but Liberty could not be initialised: TCP error: refused',
      },
    })
    expect(fileSettings()).toBeDefined()
    expect(AppSettings.isFirstTime).toBe(false)
  })

  it('restarts the backend worker and watcher when the saved system changes, and only then', async () => {
    shell = installFakeShell({
      files: { 'settings.json': { settings: { pharmacy: { currentSelection: 'Liberty', settings: {} } } } },
    })
    await AppSettings.load()
    const restarts = () => shell.calls.filter((c) => c.cmd.startsWith('restart_')).map((c) => c.cmd)

    await AppSettings.save()
    expect(restarts()).toEqual([])

    AppSettings.setCurrent(settingsWith(structuredClone(systems[6][1])))
    await AppSettings.save()
    expect(restarts()).toEqual(['restart_worker', 'restart_watcher'])
  })
})

describe('load', () => {
  const load = async (stored: unknown, credentials: Record<string, string> = {}) => {
    shell = installFakeShell({ files: { 'settings.json': { settings: stored } }, credentials })
    const outcome = await AppSettings.load()
    return { outcome, settings: AppSettings.current }
  }

  it.each([
    ['no file', undefined],
    ['settings without pharmacy', { courier: { apiUrl: 'x' } }],
    ['pharmacy without its record', { pharmacy: { currentSelection: 'Liberty' } }],
  ])('takes the first-run path for %s, reading no credential and initialising no adapter', async (_, stored) => {
    shell = installFakeShell(
      stored === undefined ? {} : { files: { 'settings.json': { settings: stored, previousVersion: '1.0.0' } } },
    )
    const info = vi.spyOn(console, 'info').mockImplementation(() => {})
    expect(await AppSettings.load()).toEqual({ success: true })
    expect(AppSettings.isFirstTime).toBe(true)
    expect(AppSettings.isValid()).toBe(false)
    expect(AppSettings.previousVersion).toBeUndefined()
    expect(AppSettings.current).toEqual(m.defaultSettings())
    expect(shell.commandsCalled('plugin:keyring|get_password')).toEqual([])
    expect(pluginRegistry.getActive()).toBeUndefined()
    expect(info).toHaveBeenCalledWith('First-time setup detected, skipping plugin initialization')
  })

  it('fills a missing record key with the system default, and replaces nested records whole', async () => {
    const { settings } = await load(
      {
        pharmacy: { currentSelection: 'Liberty', settings: { database: { host: 'h', database: 'd', username: 'u' } } },
      },
      { 'liberty-database-password': 'pw' },
    )
    expect(settings.pharmacy.settings).toEqual({
      database: { host: 'h', database: 'd', username: 'u', password: 'pw', port: 1433, instance: '' },
      searchOption: 'RX',
      verboseLogging: false,
    })
  })

  it.each([
    ['missing', {}],
    ['null', { port: null, instance: null }],
  ])('completes a database block whose port and instance are %s before the adapter sees it', async (_, block) => {
    let seen: unknown
    pluginRegistry.register(
      fakePlugin('Pioneer', {
        initialize: async (s) => ((seen = JSON.parse(JSON.stringify(s))), { status: 'success', data: undefined }),
      }).plugin,
    )
    await load({ pharmacy: { currentSelection: 'Pioneer', settings: { database: { host: 'h', ...block } } } })
    expect(seen).toMatchObject({ database: { port: 1433, instance: '' } })
  })

  it('gives a database system without a database block the default one', async () => {
    const { settings } = await load({ pharmacy: { currentSelection: 'Database', settings: { verboseLogging: true } } })
    expect((settings.pharmacy.settings as m.DatabasePharmacySettings).database).toEqual(m.defaultDbConfig())
  })

  it.each(['PrimeRX', 'ComputerRX'])('gives %s locationDefaults of null the defaults', async (id) => {
    const { settings } = await load({ pharmacy: { currentSelection: id, settings: { locationDefaults: null } } })
    expect((settings.pharmacy.settings as m.PrimeRXPharmacySettings).locationDefaults).toEqual(
      m.defaultLocationDefaults(),
    )
  })

  it('fills the PioneerRx shared key from its credential and the vendor key from the backend', async () => {
    const { settings } = await load(
      {
        pharmacy: { currentSelection: 'PioneerApi', settings: { apiUrl: 'https://rx.test', apiUser: 'e', apiKey: '' } },
      },
      { 'pioneer-api-key': 'shared', 'courier-api-key': 'ck' },
    )
    expect(settings.pharmacy.settings).toMatchObject({ sharedKey: 'shared', apiKey: fakeVendorKey })
    expect(settings.courier.apiKey).toBe('ck')
  })

  it('keeps unknown sections and an empty selection, and defaults a missing one to Liberty', async () => {
    const { settings } = await load({ pharmacy: { settings: {} }, extra: { a: 1 }, courier: { apiUrl: 'u', other: 2 } })
    expect(settings.pharmacy.currentSelection).toBe('Liberty')
    expect(settings).toMatchObject({ extra: { a: 1 }, courier: { apiUrl: 'u', apiKey: '', other: 2 } })
    const empty = await load({ pharmacy: { currentSelection: '', settings: {} } })
    expect(empty.settings.pharmacy.currentSelection).toBe('')
    expect(AppSettings.isValid()).toBe(false)
  })

  it('loads a system outside the eight with Liberty defaults and fails its activation by name', async () => {
    const { outcome, settings } = await load({
      pharmacy: { currentSelection: 'Foo', settings: { searchOption: 'BZQ' } },
    })
    expect(outcome).toEqual({ success: false, error: { type: 'unknown', message: 'No plugin found for Foo' } })
    expect(settings.pharmacy.settings).toEqual(m.defaultLibertySettings())
    expect(AppSettings.isFirstTime).toBe(false)
  })

  it('asks for what needs nothing of each other together: the two keys of the file, then the secrets', async () => {
    const file: Record<string, unknown> = {
      settings: { pharmacy: { currentSelection: 'Liberty', settings: {} } },
      previousVersion: '1.0.6',
    }
    const secrets: Record<string, string> = { 'courier-api-key': 'c', 'liberty-database-password': 'p' }
    // Each answer waits for the next round, so every round shows what was asked before an answer came.
    const rounds: string[][] = [[]]
    let open = () => {}
    let gate = new Promise<void>((go) => (open = go))
    const held = async <T>(asked: string, answer: () => T) => {
      rounds[rounds.length - 1].push(asked)
      await gate
      return answer()
    }
    shell = installFakeShell({
      commands: {
        'plugin:store|get': ({ key }) =>
          held(`get ${key}`, () => ((key as string) in file ? [file[key as string], true] : [null, false])),
        'plugin:keyring|get_password': ({ user }) => held(`secret ${user}`, () => secrets[user as string] ?? null),
      },
    })
    const loading = AppSettings.load()
    for (let round = 0; round < 2; round++) {
      await vi.waitFor(() => expect(rounds.at(-1)!.length).toBeGreaterThan(0))
      await new Promise((settle) => setTimeout(settle, 20))
      rounds.push([])
      const opening = open
      gate = new Promise<void>((go) => (open = go))
      opening()
    }
    expect(await loading).toEqual({ success: true })
    expect(rounds.slice(0, 2).map((r) => r.sort())).toEqual([
      ['get previousVersion', 'get settings'],
      ['secret courier-api-key', 'secret liberty-database-password'],
    ])
    expect(AppSettings.current.courier.apiKey).toBe('c')
    expect((AppSettings.current.pharmacy.settings as m.LibertyPharmacySettings).database.password).toBe('p')
  })

  it('reports the failure of the first read in order, not of the first to answer', async () => {
    shell = installFakeShell({
      files: { 'settings.json': { settings: { pharmacy: { currentSelection: 'Liberty', settings: {} } } } },
      commands: {
        'plugin:keyring|get_password': async ({ user }) => {
          if (user === 'courier-api-key') await new Promise((later) => setTimeout(later, 20))
          throw `no secret ${user as string}`
        },
      },
    })
    await expect(AppSettings.load()).rejects.toBe('no secret courier-api-key')
  })

  it('rejects and changes nothing when the credential store cannot be read', async () => {
    AppSettings.setCurrent(settingsWith(systems[5][1]))
    const before = AppSettings.current
    shell = installFakeShell({
      files: { 'settings.json': { settings: { pharmacy: { currentSelection: 'Liberty', settings: {} } } } },
      failing: { 'plugin:keyring|get_password': "Couldn't access platform secure storage: no bus" },
    })
    await expect(AppSettings.load()).rejects.toBe("Couldn't access platform secure storage: no bus")
    expect(AppSettings.current).toBe(before)
  })
})

describe('default service and version', () => {
  it('creates the defaults section, stores it last in the file and compares exactly', async () => {
    shell = installFakeShell()
    AppSettings.setCurrent(settingsWith(structuredClone(systems[5][1])))
    await AppSettings.setDefaultService('5')
    expect(Object.keys(fileSettings()!)).toEqual(['pharmacy', 'courier', 'location', 'printer', 'defaults'])
    expect(fileSettings()!.defaults).toEqual({ defaultService: '5' })
    expect(AppSettings.getDefaultService()).toBe('5')
    expect([AppSettings.isDefaultService('5'), AppSettings.isDefaultService(5)]).toEqual([true, false])
  })

  it('has no default service without the section or with an empty one', () => {
    AppSettings.setCurrent(m.defaultSettings())
    expect([AppSettings.getDefaultService(), AppSettings.isDefaultService('')]).toEqual(['', false])
  })

  it('writes the recorded version to the file at once, keeping the stored settings as they were', async () => {
    const stored = { pharmacy: { currentSelection: 'CustomQR', settings: { delimiterSelect: '1' } } }
    shell = installFakeShell({ files: { 'settings.json': { settings: stored, previousVersion: '1.0.6' } } })
    await AppSettings.load()
    expect(AppSettings.previousVersion).toBe('1.0.6')
    await AppSettings.setVersion('1.0.7')
    expect(shell.files.get('settings.json')).toEqual({ settings: stored, previousVersion: '1.0.7' })
  })
})
