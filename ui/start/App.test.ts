import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { pluginRegistry } from '../adapters/registry'
import { AppSettings } from '../settings/app-settings'
import App from './App.vue'
import { useAppInit } from './app-init'
import { globalErrorHandlers } from '../shell/error-handlers'
import { createAppRouter } from '../shell/router'
import { loadSetupScreen } from './setup-screen'
import { fakePlugin } from '../adapters/testing/fake-plugin'
import {
  installFakeShell,
  installSilentShell,
  type FakeShell,
  type FakeShellOptions,
} from '../shell/testing/fake-shell'
import { warmUp } from '../shell/testing/warm-up'
import { scriptedUpdater } from '../shell/update/testing'
import { resetUpdateChecker } from '../shell/update/update-checker'

let shell: FakeShell
let mounted: Array<{ unmount(): void }> = []

const validFile = (currentSelection: string) => ({
  'settings.json': { settings: { pharmacy: { currentSelection, settings: {} } } },
})
const detection = (settings: unknown) => () => ({
  status: 'success',
  data: { found: true, settings_path: '/x', settings },
})
const notFound = () => ({ status: 'success', data: { found: false, settings_path: null, settings: null } })

// The state is page-wide; each test starts from "loading" as a page load does.
function backToLoading() {
  installSilentShell()
  void useAppInit().initialize()
}

async function mountApp(options: FakeShellOptions) {
  backToLoading()
  shell = installFakeShell(options)
  const router = createAppRouter()
  const wrapper = mount(App, { global: { plugins: [router, globalErrorHandlers] }, attachTo: document.body })
  mounted.push(wrapper)
  await vi.waitFor(() => expect(useAppInit().state.value).not.toBe('loading'))
  await flushPromises()
  await router.isReady()
  // The first-run screens load on first use, like the routes; their detections settle after.
  if (useAppInit().state.value === 'setup') {
    await vi.waitFor(() => expect(wrapper.find('#setup-wizard, #legacy-import').exists()).toBe(true), {
      timeout: 10_000,
    })
    await flushPromises()
  }
  return { wrapper, router }
}

const navButtons = (wrapper: ReturnType<typeof mount>) =>
  wrapper.findAll('header button').map((b) => [b.text(), b.attributes('aria-current') === 'page'])

// Mounting the whole app, with its router and first-run screens, takes several seconds on
// a busy machine even once those screens are loaded.
vi.setConfig({ testTimeout: 30_000 })

// The screens the app loads on first use.
warmUp(
  loadSetupScreen,
  () => import('../shipping/MainApp.vue'),
  () => import('../settings/SettingsView.vue'),
  () => import('../shell/update/UpdateIndicator.vue'),
)

beforeEach(() => {
  // No update: the first check runs 5 s after the start, which a test on a busy machine
  // outlasts, and its indicator is a header button of its own.
  resetUpdateChecker(scriptedUpdater([null]))
  pluginRegistry.clear()
  pluginRegistry.register(fakePlugin('CustomQR').plugin)
  for (const method of ['info', 'warn', 'error'] as const) vi.spyOn(console, method).mockImplementation(() => {})
})

afterEach(() => {
  mounted.forEach((w) => w.unmount())
  mounted = []
  shell.uninstall()
  document.body.innerHTML = ''
  vi.restoreAllMocks()
})

describe('App', () => {
  it('shows "Loading..." until the settings are in', async () => {
    backToLoading()
    shell = installFakeShell({ files: validFile('CustomQR') })
    const wrapper = mount(App, { global: { plugins: [createAppRouter()] } })
    mounted.push(wrapper)
    expect(wrapper.text()).toBe('Loading...')
    await vi.waitFor(() => expect(wrapper.text()).not.toContain('Loading...'))
  })

  it('shows the toast of a start that fails at once in the toaster', async () => {
    backToLoading()
    shell = installFakeShell({ failing: { 'plugin:sql|load': 'unable to open database file' } })
    const wrapper = mount(App, {
      global: { plugins: [createAppRouter(), globalErrorHandlers] },
      attachTo: document.body,
    })
    mounted.push(wrapper)
    // Read while the first-run screens still load: on a busy machine that outlasts the toast.
    await vi.waitFor(() =>
      expect(document.body.textContent).toContain('Application failed to load: unable to open database file.'),
    )
  })

  it('first run: the header without navigation over the setup area', async () => {
    const { wrapper } = await mountApp({
      commands: { detect_old_settings: notFound, detect_old_settings_lumo_tray: notFound },
    })
    expect(wrapper.find('header img').attributes('src')).toBe('/images/logo_white.png')
    expect(navButtons(wrapper)).toEqual([])
    expect(wrapper.find('#setup-wizard').exists()).toBe(true)
  })

  it('ready: Home and Settings, exactly one current, swapping on navigation', async () => {
    const { wrapper, router } = await mountApp({ files: validFile('CustomQR') })
    expect(navButtons(wrapper)).toEqual([
      ['Home', true],
      ['Settings', false],
    ])
    await wrapper.findAll('header button')[1].trigger('click')
    // Each screen loads on first use; its first import is transformed on the spot, slow on a busy machine.
    await vi.waitFor(() => expect(router.currentRoute.value.path).toBe('/settings'), { timeout: 10_000 })
    await flushPromises()
    expect(navButtons(wrapper)).toEqual([
      ['Home', false],
      ['Settings', true],
    ])
    expect(wrapper.find('header button[aria-current="page"]').classes()).toEqual(
      expect.arrayContaining(['bg-white', 'text-black']),
    )
  })

  it('keeps the screen as it is when its own button is pressed again', async () => {
    const { wrapper, router } = await mountApp({ files: validFile('CustomQR') })
    const push = vi.spyOn(router, 'push')
    const screen = wrapper.find('main').element.firstElementChild
    await wrapper.findAll('header button')[0].trigger('click')
    await flushPromises()
    expect(push).not.toHaveBeenCalled()
    expect(wrapper.find('main').element.firstElementChild).toBe(screen)
  })
})

describe('AppSetup', () => {
  const desktop = { pharmacySoftware: { default: 1 } }
  const tray = { softwareType: '2' }

  it.each([
    ['both find settings', 'importer', detection(desktop), detection(tray)],
    ['only the tray settings are found', 'importer', notFound, detection(tray)],
    ['a detection says found but has no settings', 'wizard', detection(null), notFound],
    [
      'a detection answers an error envelope',
      'wizard',
      () => ({ status: 'error', error: { type: 'Parsing', message: 'bad' } }),
      notFound,
    ],
  ])('%s: shows the %s', async (_, shown, first, second) => {
    const { wrapper } = await mountApp({
      commands: { detect_old_settings: first, detect_old_settings_lumo_tray: second },
    })
    expect(shell.calls.filter((c) => c.cmd.startsWith('detect_')).map((c) => c.cmd)).toEqual([
      'detect_old_settings',
      'detect_old_settings_lumo_tray',
    ])
    expect(wrapper.find(shown === 'importer' ? '#legacy-import' : '#setup-wizard').exists()).toBe(true)
  })

  it('keeps the wizard and reports through the error hook when a detection is refused', async () => {
    const { wrapper } = await mountApp({})
    expect(wrapper.find('#setup-wizard').exists()).toBe(true)
    expect(shell.commandsCalled('detect_old_settings_lumo_tray')).toEqual([])
    expect(console.error).toHaveBeenCalledWith(
      expect.stringMatching(/^Vue error in .+:$/),
      'Command detect_old_settings not found',
    )
  })

  it('keeps the wizard when the second detection is refused after the first found settings', async () => {
    const { wrapper } = await mountApp({ commands: { detect_old_settings: detection(desktop) } })
    expect(wrapper.find('#setup-wizard').exists()).toBe(true)
    expect(wrapper.find('#legacy-import').exists()).toBe(false)
  })

  it('offers no import over stored settings whose adapter failed, and keeps them for the wizard', async () => {
    const { wrapper } = await mountApp({
      files: validFile('Liberty'),
      commands: { detect_old_settings: detection(desktop) },
    })
    expect(wrapper.find('#setup-wizard').exists()).toBe(true)
    expect(shell.commandsCalled('detect_old_settings')).toEqual([])
    expect(AppSettings.current.pharmacy.currentSelection).toBe('Liberty')
  })

  it('Start Fresh resets the settings to the defaults and opens the wizard', async () => {
    const { wrapper } = await mountApp({
      commands: { detect_old_settings: detection(desktop), detect_old_settings_lumo_tray: notFound },
    })
    AppSettings.current.location.city = 'Imported'
    await wrapper.get('#legacy-import #startFresh').trigger('click')
    expect(AppSettings.current.location.city).toBe('')
    expect(wrapper.find('#setup-wizard').exists()).toBe(true)
  })
})
