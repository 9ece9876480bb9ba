// A pharmacy adapter that records what it is asked and answers as told.
import type { PharmacyPlugin, PluginResult } from '../../adapters/plugin'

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
