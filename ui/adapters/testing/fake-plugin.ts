// A pharmacy adapter that records what it is asked and answers as told.
import type { PharmacyPlugin } from '../plugin'
import type { PluginResult } from '../../courier/pharmacy-records'
import { pluginRegistry } from '../registry'
import { softwareIds } from '../../settings/software'

export function fakePlugin(id: string, overrides: Partial<PharmacyPlugin> = {}) {
  const initialized: unknown[] = []
  let cleanups = 0
  const plugin: PharmacyPlugin = {
    id,
    name: `${id} adapter`,
    version: '1.0.0',
    async initialize(settings): Promise<PluginResult> {
      initialized.push(settings)
      return { status: 'success', data: undefined }
    },
    async cleanup() {
      cleanups++
    },
    getSearchLabel: () => `${id} search`,
    validateSettings: async () => ({ status: 'success', data: true }),
    getSettingsComponent: () => `${id}Setup`,
    ...overrides,
  }
  return { plugin, initialized, cleanups: () => cleanups }
}

/** One adapter per system; each initialisation takes the next of `answers`, and succeeds once none is left. */
export function registerScriptedPlugins(answers: PluginResult[]): void {
  pluginRegistry.clear()
  for (const id of softwareIds) {
    pluginRegistry.register(
      fakePlugin(id, { initialize: async () => answers.shift() ?? { status: 'success', data: undefined } }).plugin,
    )
  }
}
