import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { defaultSettings, type StoredSettings } from '../settings/model'
import { fakePlugin } from './testing/fake-plugin'
import { activateSelected, initializeActivePlugin } from './initialize'
import type { PharmacyPlugin } from './plugin'
import { PluginRegistry, pluginRegistry } from './registry'
import { usePharmacyPlugin } from './use-pharmacy-plugin'

const settingsFor = (id: string): StoredSettings => {
  const s = defaultSettings()
  ;(s.pharmacy as { currentSelection: string }).currentSelection = id
  return s
}

let warn: ReturnType<typeof vi.spyOn>
let error: ReturnType<typeof vi.spyOn>
let info: ReturnType<typeof vi.spyOn>

beforeEach(() => {
  pluginRegistry.clear()
  warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
  error = vi.spyOn(console, 'error').mockImplementation(() => {})
  info = vi.spyOn(console, 'info').mockImplementation(() => {})
})
afterEach(() => vi.restoreAllMocks())

describe('initializeActivePlugin', () => {
  it('makes the initialised adapter active, handing it its record and the whole settings', async () => {
    const liberty = fakePlugin('Liberty')
    pluginRegistry.register(liberty.plugin)
    const settings = settingsFor('Liberty')
    expect(await initializeActivePlugin(settings)).toEqual({ success: true })
    expect(pluginRegistry.getActive()).toBe(liberty.plugin)
    expect(liberty.initialized).toEqual([settings.pharmacy.settings])
    expect(info).toHaveBeenCalledWith('Pharmacy plugin Liberty adapter initialized successfully')
  })

  it('fails by name for an unregistered system and touches nothing, even when asked to clean up', async () => {
    const active = fakePlugin('Liberty')
    pluginRegistry.register(active.plugin)
    pluginRegistry.setActive(active.plugin)
    expect(await initializeActivePlugin(settingsFor('Foo'), { cleanupExisting: true })).toEqual({
      success: false,
      error: { type: 'unknown', message: 'No plugin found for Foo' },
    })
    expect([pluginRegistry.getActive(), active.cleanups()]).toEqual([active.plugin, 0])
    expect(warn).toHaveBeenCalledWith('No plugin found for Foo')
  })

  it('cleans up the active adapter first when asked; a failure leaves it in the cell', async () => {
    const old = fakePlugin('Liberty')
    const failing = fakePlugin('Pioneer', {
      initialize: async () => ({ status: 'error', error: { type: 'connection', message: 'TCP error: refused' } }),
    })
    pluginRegistry.register(old.plugin)
    pluginRegistry.register(failing.plugin)
    pluginRegistry.setActive(old.plugin)

    expect(await initializeActivePlugin(settingsFor('Pioneer'), { cleanupExisting: true })).toEqual({
      success: false,
      error: { type: 'connection', message: 'TCP error: refused' },
    })
    expect([old.cleanups(), pluginRegistry.getActive()]).toEqual([1, old.plugin])
    expect(error).toHaveBeenCalledWith('Failed to initialize plugin Pioneer adapter: TCP error: refused')
  })

  it('initialises without clean-up when the cell is empty', async () => {
    pluginRegistry.register(fakePlugin('Liberty').plugin)
    expect(await initializeActivePlugin(settingsFor('Liberty'), { cleanupExisting: true })).toEqual({ success: true })
  })

  it.each([
    ['an Error', new Error('driver missing'), 'driver missing'],
    ['a text', 'socket closed', 'socket closed'],
    ['a number', 42, '42'],
  ])('turns %s thrown by initialize into an unknown error', async (_, thrown, message) => {
    pluginRegistry.register(fakePlugin('Liberty', { initialize: () => Promise.reject(thrown) }).plugin)
    expect(await initializeActivePlugin(settingsFor('Liberty'))).toEqual({
      success: false,
      error: { type: 'unknown', message },
    })
  })
})

// The settings' road and a screen's road run through the same activation: they
// leave the same adapter active and differ only in how they word a failure.
describe('one activation for both roads', () => {
  const refused = async () => ({
    status: 'error' as const,
    error: { type: 'connection' as const, message: 'Login failed' },
  })
  it.each<[string, Partial<PharmacyPlugin> | undefined, string, unknown, string | null]>([
    ['an adapter that initialises', {}, 'active', { success: true }, null],
    [
      'an unregistered system',
      undefined,
      'unregistered',
      { success: false, error: { type: 'unknown', message: 'No plugin found for Liberty' } },
      'Plugin Liberty not found',
    ],
    [
      'an error result',
      { initialize: refused },
      'refused',
      { success: false, error: { type: 'connection', message: 'Login failed' } },
      'Login failed',
    ],
    [
      'a thrown Error',
      { initialize: () => Promise.reject(new Error('boom')) },
      'threw',
      { success: false, error: { type: 'unknown', message: 'boom' } },
      'boom',
    ],
    [
      'a thrown text',
      { initialize: () => Promise.reject('boom') },
      'threw',
      { success: false, error: { type: 'unknown', message: 'boom' } },
      'Unknown error',
    ],
  ])('%s', async (_, overrides, state, outcome, screenError) => {
    const old = fakePlugin('PrimeRX').plugin
    const rig = () => {
      const registry = new PluginRegistry()
      registry.setActive(old)
      const selected = overrides && fakePlugin('Liberty', overrides).plugin
      if (selected) registry.register(selected)
      return { registry, expectedActive: state === 'active' ? selected : old }
    }
    const settings = settingsFor('Liberty')

    const bare = rig()
    expect((await activateSelected(settings, { registry: bare.registry })).state).toBe(state)
    expect(bare.registry.getActive()).toBe(bare.expectedActive)

    const load = rig()
    expect(await initializeActivePlugin(settings, { registry: load.registry })).toEqual(outcome)
    expect(load.registry.getActive()).toBe(load.expectedActive)

    const screen = rig()
    const bundle = usePharmacyPlugin({ registry: screen.registry, appSettings: { current: settings } })
    expect([await bundle.initializePlugin(), bundle.error.value]).toEqual([state === 'active', screenError])
    expect(screen.registry.getActive()).toBe(screen.expectedActive)
  })
})
