// One instance of each pharmacy adapter, registered in the order of the system list.
// A system whose adapter is not in this list fails its initialisation with "No plugin found for {id}".
import { ComputerRXPlugin } from './computer-rx'
import { DatabasePlugin } from './custom-database'
import { CustomQRPlugin } from './custom-qr'
import { LibertyPlugin } from './liberty'
import { PioneerPlugin } from './pioneer'
import { PioneerApiPlugin } from './pioneer-api'
import type { PharmacyPlugin } from './plugin'
import { PrimeRXPlugin } from './prime-rx'
import { pluginRegistry } from './registry'
import { ScriptProPlugin } from './script-pro'

const adapters: Array<() => PharmacyPlugin> = [
  () => new LibertyPlugin(),
  () => new PioneerPlugin(),
  () => new DatabasePlugin(),
  () => new PioneerApiPlugin(),
  () => new ScriptProPlugin(),
  () => new CustomQRPlugin(),
  () => new PrimeRXPlugin(),
  () => new ComputerRXPlugin(),
]

export function registerPlugins(): void {
  for (const create of adapters) pluginRegistry.register(create())
}
