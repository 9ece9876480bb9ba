// The setup page of each pharmacy system, loaded the first time it is shown and
// kept afterwards. A system missing here gets the loader's own notice.
import { defineAsyncComponent, type Component } from 'vue'
import type { SoftwareId } from '../settings/software'

const loaders: Partial<Record<SoftwareId, () => Promise<Component | { default: Component }>>> = {}

const loaded = new Map<SoftwareId, Component>()

export function setupPageFor(id: SoftwareId): Component | undefined {
  const load = loaders[id]
  if (!load) return undefined
  if (!loaded.has(id)) loaded.set(id, defineAsyncComponent(load))
  return loaded.get(id)
}
