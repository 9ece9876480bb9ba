// The page's adapters by id, in registration order, and the one active adapter.
import { shallowRef, type Ref } from 'vue'
import type { PharmacyPlugin } from './plugin'

export class PluginRegistry {
  private readonly plugins = new Map<string, PharmacyPlugin>()
  // Observers hear of another adapter being made active, not of changes inside one.
  readonly active: Ref<PharmacyPlugin | undefined> = shallowRef(undefined)

  register(plugin: PharmacyPlugin): void {
    if (this.plugins.has(plugin.id)) console.warn(`Plugin ${plugin.id} is already registered. Overwriting.`)
    this.plugins.set(plugin.id, plugin)
  }

  get(id: string): PharmacyPlugin | undefined {
    return this.plugins.get(id)
  }

  getAll(): PharmacyPlugin[] {
    return [...this.plugins.values()]
  }

  getAllIds(): string[] {
    return [...this.plugins.keys()]
  }

  setActive(plugin: PharmacyPlugin): void {
    this.active.value = plugin
  }

  getActive(): PharmacyPlugin | undefined {
    return this.active.value
  }

  has(id: string): boolean {
    return this.plugins.has(id)
  }

  clear(): void {
    this.plugins.clear()
    this.active.value = undefined
  }
}

export const pluginRegistry = new PluginRegistry()
