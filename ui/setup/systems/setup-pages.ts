// The setup page of each pharmacy system, loaded the first time it is shown and
// kept afterwards; the blocks two pages share come with the first of them.
import { defineAsyncComponent, type Component } from 'vue'
import type { SoftwareId } from '../../settings/software'

const loaders: Record<SoftwareId, () => Promise<Component | { default: Component }>> = {
  Liberty: () => import('./LibertySetup.vue'),
  Pioneer: () => import('./PioneerSetup.vue'),
  Database: () => import('./DatabaseSetup.vue'),
  PioneerApi: () => import('./PioneerApiSetup.vue'),
  ScriptPro: () => import('./ScriptProSetup.vue'),
  CustomQR: () => import('./CustomQRSetup.vue'),
  PrimeRX: () => import('./PrimeRXSetup.vue'),
  ComputerRX: () => import('./ComputerRXSetup.vue'),
}

const loaded = new Map<SoftwareId, Component>()

export function setupPageFor(id: SoftwareId): Component {
  if (!loaded.has(id)) loaded.set(id, defineAsyncComponent(loaders[id]))
  return loaded.get(id)!
}
