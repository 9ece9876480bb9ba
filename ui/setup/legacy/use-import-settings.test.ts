import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { OldLumoTraySettings, OldSettings } from '../../shell/command-records'
import { recordToasts } from '../../shell/testing/toasts'
import { desktop, tray } from './testing/legacy-records'
import { useImportSettings, type ImportChoice, type ImportSettingsProps } from './use-import-settings'

const pioneerApi = desktop(5, {
  pioneerApiSettings: { apiUrl: 'https://pioneer.test', apiUser: 'rx', verboseLogging: false },
})

/** The import over services that log what they are asked; `failing` names the one that rejects. */
function importer(props: ImportSettingsProps, failing?: 'mapping' | 'watcher') {
  const done: string[] = []
  let release: () => void = () => {}
  let holdOrders = false
  const imported = vi.fn()
  const flow = useImportSettings(props, imported, {
    importDesktop: async (system: string, _: OldSettings) => {
      done.push(`desktop ${system}`)
      if (failing === 'mapping') throw new Error('Missing Pioneer API legacy settings for import.')
    },
    importTray: async (_: OldLumoTraySettings) => void done.push('tray'),
    importOrders: async (system: string) => {
      done.push(`orders ${system}`)
      if (holdOrders) await new Promise<void>((resolve) => (release = resolve))
    },
    orderStores: [],
    restartWatcher: async () => {
      done.push('watcher')
      if (failing === 'watcher') throw new Error('watcher refused')
      return null
    },
  })
  const holdTheOrders = () => (holdOrders = true)
  return { flow, done, imported, holdTheOrders, release: () => release() }
}

beforeEach(() => vi.spyOn(console, 'warn').mockImplementation(() => {}))
afterEach(() => vi.restoreAllMocks())

describe('useImportSettings', () => {
  it.each<[string, ImportSettingsProps, ImportChoice | null, string[]]>([
    [
      'the PrimeRx tray record alone',
      { software: null, lumoTraySoftware: tray('2') },
      null,
      ['tray', 'watcher', 'orders PrimeRX'],
    ],
    [
      'the ComputerRx tray record alone',
      { software: null, lumoTraySoftware: tray('1') },
      null,
      ['tray', 'watcher', 'orders ComputerRX'],
    ],
    [
      'the desktop record alone',
      { software: pioneerApi, lumoTraySoftware: null },
      null,
      ['desktop PioneerApi', 'orders PioneerApi'],
    ],
    [
      'the tray record of two',
      { software: pioneerApi, lumoTraySoftware: tray('2') },
      'lumoTray',
      ['tray', 'watcher', 'orders PrimeRX'],
    ],
    [
      'the desktop record of two',
      { software: pioneerApi, lumoTraySoftware: tray('2') },
      'software',
      ['desktop PioneerApi', 'orders PioneerApi'],
    ],
  ])('%s: mapping, watcher, orders, then the toast and the event', async (_, props, choice, steps) => {
    const { flow, done, imported } = importer(props)
    if (choice) flow.importChoice.value = choice
    const toasts = recordToasts()
    await flow.importSettings()
    expect([done, toasts(), imported.mock.calls.length]).toEqual([steps, [['success', 'Settings imported']], 1])
  })

  it('imports nothing of two records until one is chosen', async () => {
    const { flow, done } = importer({ software: pioneerApi, lumoTraySoftware: tray('2') })
    expect(flow.canImport.value).toBe(false)
    await flow.importSettings()
    expect(done).toEqual([])
  })

  it('a watcher that cannot restart changes nothing of the import', async () => {
    const { flow, done, imported } = importer({ software: null, lumoTraySoftware: tray('2') }, 'watcher')
    await flow.importSettings()
    expect([done, imported.mock.calls.length]).toEqual([['tray', 'watcher', 'orders PrimeRX'], 1])
  })

  it('a mapping that fails ends the import: no orders, no toast, no event, and the button back', async () => {
    const { flow, done, imported } = importer({ software: pioneerApi, lumoTraySoftware: null }, 'mapping')
    const toasts = recordToasts()
    await expect(flow.importSettings()).rejects.toThrow('Missing Pioneer API legacy settings for import.')
    expect([done, toasts(), imported.mock.calls.length, flow.canImport.value]).toEqual([
      ['desktop PioneerApi'],
      [],
      0,
      true,
    ])
  })

  it('a second press while the import runs imports nothing more', async () => {
    const { flow, done, imported, holdTheOrders, release } = importer({ software: null, lumoTraySoftware: tray('2') })
    holdTheOrders()
    const first = flow.importSettings()
    await vi.waitFor(() => expect(done).toContain('orders PrimeRX'))
    expect(flow.canImport.value).toBe(false)
    await flow.importSettings()
    release()
    await first
    expect([done, imported.mock.calls.length]).toEqual([['tray', 'watcher', 'orders PrimeRX'], 1])
  })
})
