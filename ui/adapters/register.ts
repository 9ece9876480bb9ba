// One instance of each pharmacy adapter, registered in the order of the system list.
import { softwareIds, type SoftwareId } from '../settings/software'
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

const adapters: Record<SoftwareId, () => PharmacyPlugin> = {
  Liberty: () => new LibertyPlugin(),
  Pioneer: () => new PioneerPlugin(),
  Database: () => new DatabasePlugin(),
  PioneerApi: () => new PioneerApiPlugin(),
  ScriptPro: () => new ScriptProPlugin(),
  CustomQR: () => new CustomQRPlugin(),
  PrimeRX: () => new PrimeRXPlugin(),
  ComputerRX: () => new ComputerRXPlugin(),
}

export function registerPlugins(): void {
  for (const id of softwareIds) pluginRegistry.register(adapters[id]())
}
