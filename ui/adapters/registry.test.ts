import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { watch } from 'vue'
import { fakePlugin } from './testing/fake-plugin'
import { PluginRegistry, pluginRegistry } from './registry'

let warn: ReturnType<typeof vi.spyOn>

beforeEach(() => {
  pluginRegistry.clear()
  warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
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
