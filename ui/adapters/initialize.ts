// Activates the adapter of the selected system: the one road for the settings'
// load and save and for a screen that asks for it.
import type { StoredSettings } from '../settings/model'
import { errorMessage } from '../shell/error-message'
import { isSuccess } from '../shell/result'
import type { PharmacyPlugin } from './plugin'
import type { PluginError } from '../courier/pharmacy-records'
import { pluginRegistry, type PluginRegistry } from './registry'

/** What became of one activation; each caller words the failures its own way. */
export type Activation =
  | { state: 'active'; plugin: PharmacyPlugin }
  | { state: 'unregistered'; id: string }
  | { state: 'refused'; plugin: PharmacyPlugin; error: PluginError }
  | { state: 'threw'; plugin: PharmacyPlugin; thrown: unknown }

export type ActivationOptions = { cleanupExisting?: boolean; registry?: PluginRegistry }

/** Only an adapter that initialised becomes active; otherwise the active one stays. */
export async function activateSelected(
  settings: StoredSettings,
  { cleanupExisting = false, registry = pluginRegistry }: ActivationOptions = {},
): Promise<Activation> {
  const id = settings.pharmacy.currentSelection
  const plugin = registry.get(id)
  if (!plugin) return { state: 'unregistered', id }
  const previous = registry.getActive()
  if (cleanupExisting && previous) await previous.cleanup()
  try {
    const result = await plugin.initialize(settings.pharmacy.settings, { settings })
    if (!isSuccess(result)) return { state: 'refused', plugin, error: result.error }
  } catch (thrown) {
    return { state: 'threw', plugin, thrown }
  }
  registry.setActive(plugin)
  return { state: 'active', plugin }
}

export type ActivationOutcome = { success: true } | { success: false; error: PluginError }

/** The settings' road: every failure logged and handed on as an adapter error. */
export async function initializeActivePlugin(
  settings: StoredSettings,
  options: ActivationOptions = {},
): Promise<ActivationOutcome> {
  const activation = await activateSelected(settings, options)
  if (activation.state === 'unregistered') {
    const error: PluginError = { type: 'unknown', message: `No plugin found for ${activation.id}` }
    console.warn(error.message)
    return { success: false, error }
  }
  if (activation.state === 'active') {
    console.info(`Pharmacy plugin ${activation.plugin.name} initialized successfully`)
    return { success: true }
  }
  const error: PluginError =
    activation.state === 'refused' ? activation.error : { type: 'unknown', message: errorMessage(activation.thrown) }
  console.error(`Failed to initialize plugin ${activation.plugin.name}: ${error.message}`)
  return { success: false, error }
}
