import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { toast } from '../../components/toast'
import { AppSettings } from '../../settings/app-settings'
import type { LegacyImportPreview, OldLumoTraySettings, OldSettings } from '../../shell/command-records'
import { globalErrorHandlers } from '../../shell/error-handlers'
import { installFakeShell, type FakeShell, type Handlers } from '../../shell/testing/fake-shell'
import { recordToasts } from '../../shell/testing/toasts'
import ImportSettings from './ImportSettings.vue'

let shell: FakeShell
let mounted: Array<{ unmount(): void }> = []

const ok = (data: unknown) => () => ({ status: 'success', data })
const failed = (message: string) => () => ({ status: 'error', error: { type: 'fileSystem', message } })

const preview = (counts: Partial<LegacyImportPreview> = {}): LegacyImportPreview => ({
  foundFile: true,
  filePath: '/x',
  totalLines: 5,
  validRows: 5,
  skippedMissingFields: 0,
  parseErrors: 0,
  alreadyImported: 1,
  wouldInsert: 4,
  ...counts,
})
const result = (counts: Record<string, unknown> = {}) => ({
  foundFile: true,
  filePath: '/x',
  totalLines: 5,
  parsedRows: 5,
  insertedRows: 4,
  skippedMissingFields: 0,
  skippedDuplicates: 1,
  parseErrors: 0,
  ...counts,
})

const pioneerApiRecord = {
  pharmacySoftware: { default: 5 },
  db: null,
  api: { url: 'https://courier.test' },
  loc: {
    company: '',
    address: '1 Main',
    suite: '',
    city: 'Town',
    zip: '75001',
    state: 'TX',
    phone: '555',
    contact: 'Ann',
    printer: null,
    printerOption: '',
    printDescription: false,
    printSpecial: false,
    printFlip: false,
    printerType: '',
    labelSize: '',
    printerProgLang: '',
  },
  liberty: null,
  pioneer: null,
  customDbMapping: null,
  pioneerApiSettings: { apiUrl: 'https://pioneer.test', apiUser: 'rx', verboseLogging: false },
  priceLevelDefault: null,
  nameReq: null,
  qr: null,
} as OldSettings
const unknownRecord = { ...pioneerApiRecord, pharmacySoftware: { default: 9 } }

const trayRecord = (softwareType: string) =>
  ({
    softwareType,
    filePath: '/crx',
    systemFilePath: '/crx/data',
    primeImportFilePath: '/prime/in',
    primeExportFilePath: '/prime/out',
    apiUrl: 'https://courier.test',
    apiToken: '',
    newLine: false,
    defaults: null,
    location: null,
    printer: null,
  }) as OldLumoTraySettings

const backendCommands: Handlers = {
  get_legacy_password: ok('legacy-secret'),
  preview_legacy_pioneer_orders_import: ok(preview({ wouldInsert: 3 })),
  preview_legacy_prime_rx_orders_import: ok(preview({ wouldInsert: 7 })),
  preview_legacy_computer_rx_orders_import: ok(preview({ wouldInsert: 2 })),
  migrate_legacy_pioneer_orders: ok(result({ insertedRows: 3, skippedDuplicates: 0 })),
  migrate_legacy_prime_rx_orders: ok(result({ insertedRows: 7 })),
  migrate_legacy_computer_rx_orders: ok(result({ insertedRows: 2 })),
}

async function mountScreen(
  software: OldSettings | null,
  lumoTraySoftware: OldLumoTraySettings | null,
  commands: Handlers = {},
) {
  shell = installFakeShell({ commands: { ...backendCommands, ...commands } })
  const wrapper = mount(ImportSettings, {
    props: { software, lumoTraySoftware },
    global: { plugins: [globalErrorHandlers] },
    attachTo: document.body,
  })
  mounted.push(wrapper)
  await flushPromises()
  return wrapper
}

type Screen = Awaited<ReturnType<typeof mountScreen>>
const buttons = (w: Screen) => w.findAll('button').map((b) => [b.text(), b.attributes('disabled') === undefined])
const panels = (w: Screen) => w.findAll('[data-store]').map((p) => [p.attributes('data-store'), p.text()])
const backendCalls = () => shell.calls.map((c) => c.cmd).filter((cmd) => !cmd.startsWith('plugin:'))
const importPress = async (w: Screen) => {
  await w.get('#importSettings').trigger('click')
  await flushPromises()
}

beforeEach(() => {
  AppSettings.resetCurrent()
  for (const method of ['info', 'error'] as const) vi.spyOn(console, method).mockImplementation(() => {})
})

afterEach(() => {
  mounted.forEach((w) => w.unmount())
  mounted = []
  shell.uninstall()
  document.body.innerHTML = ''
  vi.restoreAllMocks()
})

describe('ImportSettings layouts', () => {
  it.each([
    [
      'both records',
      pioneerApiRecord,
      trayRecord('2'),
      {
        text: ['We found settings from two previous installations. Choose which one to import.'],
        buttons: [
          ['Pioneer ApiQuenbrook desktop application settings', true],
          ['Prime RXQuenbrook Overnight Directory Watch settings', true],
          ['Import Settings', false],
          ['Start Fresh', true],
        ],
        panels: ['PioneerApi', 'PrimeRX'],
      },
    ],
    [
      'the desktop record',
      pioneerApiRecord,
      null,
      {
        text: ['Pioneer Api Found'],
        buttons: [
          ['Import Settings', true],
          ['Start Fresh', true],
        ],
        panels: ['PioneerApi'],
      },
    ],
    [
      'a ComputerRx tray record',
      null,
      trayRecord('1'),
      {
        text: ['Lumo Tray Software Found'],
        buttons: [
          ['Import Settings', true],
          ['Start Fresh', true],
        ],
        panels: ['ComputerRX'],
      },
    ],
    [
      'nothing',
      null,
      null,
      { text: ['No previous settings were found.'], buttons: [['Start Fresh', true]], panels: [] },
    ],
  ])('%s', async (_, software, tray, shown) => {
    const w = await mountScreen(software, tray)
    expect(w.get('h2').text()).toBe('Previous Version Detected')
    for (const text of shown.text) expect(w.text()).toContain(text)
    expect(buttons(w)).toEqual(shown.buttons)
    expect(panels(w).map(([store]) => store)).toEqual(shown.panels)
  })

  it('choosing a tile marks it and enables the import', async () => {
    const w = await mountScreen(pioneerApiRecord, trayRecord('2'))
    await w.get('#chooseLumoTray').trigger('click')
    expect(w.get('#chooseLumoTray').classes()).toEqual(expect.arrayContaining(['border-[#D30000]', 'bg-[#D30000]/5']))
    expect(w.get('#chooseSoftware').classes()).toContain('border-gray-200')
    expect(w.get('#importSettings').attributes('disabled')).toBeUndefined()
  })

  it.each([
    ['an unknown desktop system', unknownRecord, null, 'Unknown Found'],
    ['an unknown tray system', null, trayRecord(''), 'Lumo Tray Software Found'],
  ])('%s cannot be imported and the screen says why', async (_, software, tray, banner) => {
    const w = await mountScreen(software, tray)
    expect(w.text()).toContain(banner)
    expect(w.get('#importSettings').attributes('disabled')).toBeDefined()
    expect(w.get('[role="alert"]').text()).toContain('cannot import')
    expect(panels(w)).toEqual([])
    await importPress(w)
    expect(w.emitted('imported')).toBeUndefined()
  })

  it('an unknown record among two can still be passed over for the other', async () => {
    const w = await mountScreen(unknownRecord, trayRecord('2'))
    await w.get('#chooseSoftware').trigger('click')
    expect(w.get('#importSettings').attributes('disabled')).toBeDefined()
    await w.get('#chooseLumoTray').trigger('click')
    expect(w.get('#importSettings').attributes('disabled')).toBeUndefined()
    expect(w.find('[role="alert"]').exists()).toBe(false)
  })

  it('Start Fresh only tells the host', async () => {
    const w = await mountScreen(pioneerApiRecord, null)
    const before = AppSettings.current
    await w.get('#startFresh').trigger('click')
    expect(w.emitted('start-fresh')).toHaveLength(1)
    expect(AppSettings.current).toBe(before)
  })
})

describe('ImportSettings previews', () => {
  it('run one after another and show counts, errors and rejections', async () => {
    const w = await mountScreen(pioneerApiRecord, trayRecord('2'), {
      preview_legacy_pioneer_orders_import: failed('Cannot read store'),
      preview_legacy_prime_rx_orders_import: ok(
        preview({ wouldInsert: 7, alreadyImported: 2, parseErrors: 1, skippedMissingFields: 3 }),
      ),
    })
    expect(backendCalls()).toEqual(['preview_legacy_pioneer_orders_import', 'preview_legacy_prime_rx_orders_import'])
    expect(panels(w)).toEqual([
      ['PioneerApi', 'Unable to preview legacy Pioneer API orders: Cannot read store'],
      ['PrimeRX', '7 PrimeRX orders will be imported.2 already found, 1 parse errors, 3 missing required fields.'],
    ])
  })

  it.each([
    [
      'clean counts',
      ok(preview({ wouldInsert: 4, alreadyImported: 0 })),
      '4 PrimeRX orders will be imported.0 already found,',
    ],
    [
      'a refused command',
      () => {
        throw 'Command refused'
      },
      'Unable to preview legacy PrimeRX orders: Command refused',
    ],
  ])('%s', async (_, answer, text) => {
    const w = await mountScreen(null, trayRecord('2'), { preview_legacy_prime_rx_orders_import: answer })
    expect(panels(w)).toEqual([['PrimeRX', text]])
  })

  it('says it is checking while the backend works', async () => {
    let answer!: (value: unknown) => void
    const w = await mountScreen(null, trayRecord('1'), {
      preview_legacy_computer_rx_orders_import: () => new Promise((resolve) => (answer = resolve)),
    })
    expect(panels(w)).toEqual([['ComputerRX', 'Checking legacy ComputerRX orders...']])
    answer(ok(preview())())
    await flushPromises()
    expect(panels(w)[0][1]).toContain('4 ComputerRX orders will be imported.')
  })
})

describe('ImportSettings import', () => {
  const previews = [
    'preview_legacy_pioneer_orders_import',
    'preview_legacy_prime_rx_orders_import',
    'preview_legacy_computer_rx_orders_import',
  ]
  const importCalls = () => backendCalls().filter((cmd) => !previews.includes(cmd))

  it.each([
    [
      'the PrimeRx tray record alone',
      null,
      trayRecord('2'),
      undefined,
      ['get_legacy_password', 'restart_watcher', 'migrate_legacy_prime_rx_orders'],
      'PrimeRX',
      'PrimeRX orders import complete: 7',
    ],
    [
      'the ComputerRx tray record alone',
      null,
      trayRecord('1'),
      undefined,
      ['get_legacy_password', 'restart_watcher', 'migrate_legacy_computer_rx_orders'],
      'ComputerRX',
      'ComputerRX orders import complete: 2',
    ],
    [
      'the PioneerApi desktop record alone',
      pioneerApiRecord,
      null,
      undefined,
      ['get_legacy_password', 'migrate_legacy_pioneer_orders'],
      'PioneerApi',
      'Pioneer API orders import complete: 3 inserted, 0 duplicates skipped',
    ],
    [
      'the tray record of two',
      pioneerApiRecord,
      trayRecord('2'),
      '#chooseLumoTray',
      ['get_legacy_password', 'restart_watcher', 'migrate_legacy_prime_rx_orders'],
      'PrimeRX',
      'PrimeRX orders import complete: 7',
    ],
    [
      'the desktop record of two',
      pioneerApiRecord,
      trayRecord('2'),
      '#chooseSoftware',
      ['get_legacy_password', 'migrate_legacy_pioneer_orders'],
      'PioneerApi',
      'Pioneer API orders import complete: 3 inserted, 0 duplicates skipped',
    ],
  ])(
    '%s: mapping, watcher, orders, then the toasts and the event',
    async (_, software, tray, tile, calls, system, info) => {
      const w = await mountScreen(software, tray)
      if (tile) await w.get(tile).trigger('click')
      const shown = recordToasts()
      await importPress(w)
      expect(importCalls()).toEqual(calls)
      expect(AppSettings.current.pharmacy.currentSelection).toBe(system)
      expect(shown()).toEqual([
        ['info', info],
        ['success', 'Settings imported'],
      ])
      expect(w.emitted('imported')).toHaveLength(1)
    },
  )

  it.each([
    ['a store that was not there', ok(result({ foundFile: false })), [['success', 'Settings imported']]],
    [
      'a failed order import, after which the settings import stands',
      failed('database is locked'),
      [
        ['error', 'Failed to import PrimeRX orders: database is locked'],
        ['success', 'Settings imported'],
      ],
    ],
  ])('%s', async (_, migrate, toasts) => {
    const w = await mountScreen(null, trayRecord('2'), { migrate_legacy_prime_rx_orders: migrate })
    const shown = recordToasts()
    await importPress(w)
    expect(shown()).toEqual(toasts)
    expect(w.emitted('imported')).toHaveLength(1)
  })

  it('names the lines the order import left out', async () => {
    const w = await mountScreen(null, trayRecord('2'), {
      migrate_legacy_prime_rx_orders: ok(result({ insertedRows: 5, parseErrors: 2, skippedMissingFields: 1 })),
    })
    await importPress(w)
    const info = toast
      .getHistory()
      .filter((t) => 'type' in t && t.type === 'info')
      .at(-1)
    expect(info).toMatchObject({
      title: 'PrimeRX orders import complete: 5',
      description: '2 lines could not be read, 1 skipped',
    })
  })

  it('a mapping that fails ends the import: no watcher, no orders, no toast, no event', async () => {
    const broken = { ...pioneerApiRecord, pioneerApiSettings: null }
    const w = await mountScreen(broken, null)
    const shown = recordToasts()
    await importPress(w)
    expect(importCalls()).toEqual([])
    expect(shown()).toEqual([])
    expect(w.emitted('imported')).toBeUndefined()
    expect(console.error).toHaveBeenCalledWith(
      expect.stringMatching(/^Vue error in /),
      expect.objectContaining({
        message: 'Missing Pioneer API legacy settings for import.',
      }),
    )
    expect(w.get('#importSettings').attributes('disabled')).toBeUndefined()
  })

  it('a second press while the import runs imports nothing more', async () => {
    let finish!: (value: unknown) => void
    const w = await mountScreen(null, trayRecord('2'), {
      migrate_legacy_prime_rx_orders: () => new Promise((resolve) => (finish = resolve)),
    })
    await importPress(w)
    expect(buttons(w)).toEqual([
      ['Import Settings', false],
      ['Start Fresh', false],
    ])
    await importPress(w)
    finish(ok(result())())
    await flushPromises()
    expect(shell.commandsCalled('migrate_legacy_prime_rx_orders')).toHaveLength(1)
    expect(w.emitted('imported')).toHaveLength(1)
  })
})
