// The location-defaults block's logic: the courier's price levels, loaded as the
// block opens, the first preselected when none is chosen, and the live messages.
import { computed, ref } from 'vue'
import type { StoredLocationDefaults } from '../../settings/model'
import type { ErrorMap } from '../../settings/schemas'
import { CourierApi } from '../../courier/courier-api'
import { loadServiceLevels } from '../../shipping/service-levels'
import {
  deliveryHistoryError,
  priceLevelOptions,
  priceLevelsOf,
  refreshRateError,
  type PriceLevels,
} from './location-defaults'
import { messageOf } from '../fields/messages'

export type LocationDefaultsProps = { locationDefaultSettings: StoredLocationDefaults; errors?: ErrorMap }

type Services = { courierApi?: Pick<typeof CourierApi, 'getServiceLevels'> }

export function useLocationDefaults(props: LocationDefaultsProps, { courierApi = CourierApi }: Services = {}) {
  const serviceLevels = ref<PriceLevels>(new Map())
  const options = computed(() => priceLevelOptions(serviceLevels.value))

  const messages = (live: string | undefined, field: keyof StoredLocationDefaults) =>
    [live, messageOf(props.errors, field)].filter((m): m is string => !!m)
  const refreshRateMessages = computed(() =>
    messages(refreshRateError(props.locationDefaultSettings.refreshRate), 'refreshRate'),
  )
  const deliveryHistoryMessages = computed(() =>
    messages(deliveryHistoryError(props.locationDefaultSettings.deliveryHistory), 'deliveryHistory'),
  )

  async function showServiceLevels() {
    const levels = await loadServiceLevels(courierApi)
    if (!levels) return
    serviceLevels.value = priceLevelsOf(levels)
    // The courier's first level (next day first) when none is chosen; a chosen one is
    // kept even when the courier no longer offers it.
    const first = levels[0]
    if (props.locationDefaultSettings.defaultPriceLevelId === '' && first) {
      props.locationDefaultSettings.defaultPriceLevelId = String(first.ID)
      props.locationDefaultSettings.defaultPriceLevelString = String(first.ServiceLevel ?? '')
    }
  }
  void showServiceLevels()

  function choosePriceLevel(id: string | undefined) {
    if (id === undefined) return
    props.locationDefaultSettings.defaultPriceLevelId = id
    props.locationDefaultSettings.defaultPriceLevelString = serviceLevels.value.get(id) ?? ''
  }

  return { options, refreshRateMessages, deliveryHistoryMessages, choosePriceLevel }
}
