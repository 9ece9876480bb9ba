import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { pluginRegistry } from '../adapters/registry'
import { AppSettings } from '../settings/app-settings'
import { appFlags, useAppInit } from './app-init'
import { fakePlugin } from '../adapters/testing/fake-plugin'
import { installFakeShell, type FakeShell, type FakeShellOptions } from '../shell/testing/fake-shell'
import { recordToasts } from '../shell/testing/toasts'
import { loadSetupScreen } from './setup-screen'

// Stands in for the first-run chunk; notes whether the version had been asked for when it was loaded.
vi.mock('./setup-screen', () => ({ loadSetupScreen: vi.fn(() => Promise.resolve({})) }))

const stored = (currentSelection: string, previousVersion?: string) => ({
  'settings.json': {
    settings: { pharmacy: { currentSelection, settings: {} } },
    ...(previousVersion ? { previousVersion } : {}),
  },
})

let shell: FakeShell
let consoleError: ReturnType<typeof vi.spyOn>

async function start(options: FakeShellOptions) {
  shell = installFakeShell(options)
  const toasts = recordToasts()
  const app = useAppInit()
  await app.initialize()
  return { state: app.state.value, toasts: toasts(), app }
}

beforeEach(() => {
  pluginRegistry.clear()
  pluginRegistry.register(fakePlugin('CustomQR').plugin)
  pluginRegistry.register(
    fakePlugin('Liberty', {
      initialize: async () => ({ status: 'error', error: { type: 'connection', message: 'TCP error: timed out' } }),
    }).plugin,
  )
  vi.mocked(loadSetupScreen).mockClear()
  consoleError = vi.spyOn(console, 'error').mockImplementation(() => {})
  vi.spyOn(console, 'info').mockImplementation(() => {})
  vi.spyOn(console, 'warn').mockImplementation(() => {})
})

afterEach(() => {
  shell.uninstall()
  appFlags.forceSetup = false
  vi.restoreAllMocks()
})

describe('initialize', () => {
  it('goes to setup without any toast on a first start', async () => {
    const { state, toasts } = await start({})
    expect([state, toasts]).toEqual(['setup', []])
  })

  it('goes to ready with stored settings whose adapter starts', async () => {
    const { state, toasts } = await start({ files: stored('CustomQR') })
    expect([state, toasts]).toEqual(['ready', []])
  })

  it('goes to setup on the loaded settings when their adapter fails, without reading the version', async () => {
    const { state, toasts } = await start({ files: stored('Liberty') })
    expect(state).toBe('setup')
    expect(toasts).toEqual([
      [
        'error',
        'Failed to initialize application with error message: TCP error: timed out. Please check your settings',
      ],
    ])
    expect(consoleError).toHaveBeenCalledWith('TCP error: timed out')
    expect(AppSettings.current.pharmacy.currentSelection).toBe('Liberty')
    expect(shell.commandsCalled('plugin:app|version')).toEqual([])
  })

  it.each([
    [
      'the database cannot be opened',
      { 'plugin:sql|load': 'unable to open database file' },
      'unable to open database file',
    ],
    ['the store cannot be read', { 'plugin:store|get': { message: 'store gone' } }, 'store gone'],
    ['the version cannot be read', { 'plugin:app|version': 'no version' }, 'no version'],
  ])('goes to setup with the failure toast when %s', async (_, failing, message) => {
    const { state, toasts } = await start({ files: stored('CustomQR'), failing })
    expect(state).toBe('setup')
    expect(toasts).toEqual([
      ['error', `Application failed to load: ${message}. If this persists, please reinstall the application.`],
    ])
    expect(consoleError.mock.calls[0][0]).toBe('Failed to initialize application:')
  })

  it.each([
    ['a first start', {}, 'setup', 1],
    ['stored settings whose adapter starts', { files: stored('CustomQR') }, 'ready', 0],
    ['stored settings whose adapter fails', { files: stored('Liberty') }, 'setup', 0],
    ['a store that cannot be read', { failing: { 'plugin:store|get': { message: 'store gone' } } }, 'setup', 0],
  ])('loads the first-run screen before the version is read only on %s', async (_, options, expected, loads) => {
    let versionAskedFirst: boolean | undefined
    vi.mocked(loadSetupScreen).mockImplementation(() => {
      versionAskedFirst = shell.commandsCalled('plugin:app|version').length > 0
      return Promise.resolve({} as Awaited<ReturnType<typeof loadSetupScreen>>)
    })
    const { state } = await start(options)
    expect([state, vi.mocked(loadSetupScreen).mock.calls.length]).toEqual([expected, loads])
    if (loads) expect(versionAskedFirst).toBe(false)
  })

  it('goes to setup with valid settings when setup is forced', async () => {
    appFlags.forceSetup = true
    expect((await start({ files: stored('CustomQR') })).state).toBe('setup')
  })

  it.each([
    ['an older', '1.0.6', true],
    ['a newer', '1.0.8', true],
    ['the same', '1.0.7', false],
    ['no', undefined, false],
  ])(
    'with %s recorded version, tells of an update only when it differs and records the running one',
    async (_, previous, told) => {
      const { toasts } = await start({ files: stored('CustomQR', previous), version: '1.0.7' })
      expect(toasts).toEqual(told ? [['info', 'Application has been updated']] : [])
      await vi.waitFor(() => expect(shell.files.get('settings.json')?.previousVersion).toBe(told ? '1.0.7' : previous))
    },
  )

  it('tells of an update once: the next start finds the new version recorded', async () => {
    const first = await start({ files: stored('CustomQR', '1.0.6'), version: '1.0.7' })
    await vi.waitFor(() => expect(shell.files.get('settings.json')?.previousVersion).toBe('1.0.7'))
    const files = Object.fromEntries(shell.files)
    shell.uninstall()
    const second = await start({ files, version: '1.0.7' })
    expect([first.toasts.length, second.toasts]).toEqual([1, []])
  })
})

describe('completeSetup', () => {
  it('moves to ready only once settings are valid', async () => {
    const { app } = await start({})
    app.completeSetup()
    expect(app.state.value).toBe('setup')
    AppSettings.current.pharmacy.currentSelection = 'CustomQR'
    await AppSettings.save()
    app.completeSetup()
    expect(app.state.value).toBe('ready')
  })
})
