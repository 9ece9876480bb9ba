import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { watch } from 'vue'
import { defaultSettings, type StoredSettings } from '../settings/model'
import { fakePlugin } from '../shell/testing/fake-plugin'
import { initializeActivePlugin } from './initialize'
import { PluginRegistry, pluginRegistry } from './registry'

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

describe('PluginRegistry', () => {
  it('keeps registration order; a second adapter under an id replaces the first in its place', () => {
    const registry = new PluginRegistry()
    for (const id of ['Liberty', 'Pioneer', 'Database']) registry.register(fakePlugin(id).plugin)
    const replacement = fakePlugin('Pioneer').plugin
    registry.register(replacement)

    expect(registry.getAllIds()).toEqual(['Liberty', 'Pioneer', 'Database'])
    expect(registry.get('Pioneer')).toBe(replacement)
    expect(warn.mock.calls).toEqual([['Plugin Pioneer is already registered. Overwriting.']])
  })

  it('clear empties the adapters and the active cell', () => {
    const registry = new PluginRegistry()
    const { plugin } = fakePlugin('Liberty')
    registry.register(plugin)
    registry.setActive(plugin)
    registry.clear()
    expect([registry.get('Liberty'), registry.getActive(), registry.has('Liberty'), registry.getAll()]).toEqual([
      undefined,
      undefined,
      false,
      [],
    ])
  })

  it('tells observers when another adapter becomes active', async () => {
    const seen: Array<string | undefined> = []
    const stop = watch(pluginRegistry.active, (p) => seen.push(p?.id), { flush: 'sync' })
    pluginRegistry.setActive(fakePlugin('Liberty').plugin)
    pluginRegistry.setActive(fakePlugin('PrimeRX').plugin)
    stop()
    expect(seen).toEqual(['Liberty', 'PrimeRX'])
  })
})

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
