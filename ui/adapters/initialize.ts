// Activates the adapter of the selected system after each settings load and save.
import type { StoredSettings } from '../settings/model'
import { errorMessage } from '../shell/error-message'
import { isSuccess } from '../shell/result'
import type { PluginError } from './plugin'
import { pluginRegistry } from './registry'

export type ActivationOutcome = { success: true } | { success: false; error: PluginError }

export async function initializeActivePlugin(
  settings: StoredSettings,
  options: { cleanupExisting?: boolean } = {},
): Promise<ActivationOutcome> {
  const id = settings.pharmacy.currentSelection
  const plugin = pluginRegistry.get(id)
  if (!plugin) {
    const error: PluginError = { type: 'unknown', message: `No plugin found for ${id}` }
    console.warn(error.message)
    return { success: false, error }
  }
  const previous = pluginRegistry.getActive()
  if (options.cleanupExisting && previous) await previous.cleanup()

  let error: PluginError
  try {
    const result = await plugin.initialize(settings.pharmacy.settings, { settings })
    if (isSuccess(result)) {
      pluginRegistry.setActive(plugin)
      console.info(`Pharmacy plugin ${plugin.name} initialized successfully`)
      return { success: true }
    }
    error = result.error
  } catch (thrown) {
    error = { type: 'unknown', message: errorMessage(thrown) }
  }
  console.error(`Failed to initialize plugin ${plugin.name}: ${error.message}`)
  return { success: false, error }
}
