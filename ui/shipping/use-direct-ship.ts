// The search-and-ship screen: its service levels, its forms and the service-area
// check, over the customer search and the booking. Its services come in one
// options object; the real modules are the defaults.
import { computed, reactive, ref } from 'vue'
import type { CustomerData } from '../courier/pharmacy-records'
import { usePharmacyPlugin } from '../adapters/use-pharmacy-plugin'
import { toast } from '../components/toast'
import { printLabel } from '../label'
import { AppSettings } from '../settings/app-settings'
import { hoursAndMinutes } from '../shell/clock-text'
import { isError } from '../shell/result'
import { getAppDb } from '../courier/app-db'
import { CourierApi } from '../courier/courier-api'
import type { PriceSet } from '../courier/courier-types'
import { loadServiceLevels as loadCourierServiceLevels } from './service-levels'
import {
  addExtraPrescription as addExtra,
  bookingOf,
  customerFormOf,
  emptyCustomerForm,
  emptyShipmentForm,
  metadataFields,
  nameRulesOf,
  resolveLevel,
  showsExtras,
} from './ship-forms'
import { messagesOfEmpty, validateShipTo, type FieldErrors } from './ship-to-validation'
import { useBooking, type BookingServices } from './use-booking'
import { useCustomerSearch } from './use-customer-search'

export type DirectShipServices = {
  appSettings?: typeof AppSettings
  courier?: Pick<typeof CourierApi, 'createShipment' | 'checkZipCode' | 'getServiceLevels'>
  plugin?: ReturnType<typeof usePharmacyPlugin>
  appDb?: BookingServices['appDb']
  print?: BookingServices['print']
}

const noServiceLevels = 'No service levels are loaded. Please refresh service levels and try again.'

export function useDirectShip({
  appSettings = AppSettings,
  courier = CourierApi,
  plugin = usePharmacyPlugin(),
  appDb = getAppDb,
  print = printLabel,
}: DirectShipServices = {}) {
  const serviceLevels = ref<PriceSet[]>([])
  const refreshing = ref(false)
  const customerForm = reactive(emptyCustomerForm())
  const shipmentForm = reactive(emptyShipmentForm(appSettings.getDefaultService()))
  const fieldErrors = ref<FieldErrors>({})

  const booking = useBooking({ appSettings, courier, plugin, appDb, print })
  const busy = computed(() => booking.creationState.value !== 'idle')
  const customers = useCustomerSearch({ plugin, busy, onFound })

  const pharmacy = () => appSettings.current.pharmacy
  const nameRules = computed(() => nameRulesOf(pharmacy()))
  const extrasShown = computed(() => showsExtras(pharmacy()))

  async function loadServiceLevels(): Promise<boolean> {
    const levels = await loadCourierServiceLevels(courier)
    if (levels) serviceLevels.value = levels
    return levels !== null
  }

  async function start() {
    if (await loadServiceLevels()) {
      const preferred = appSettings.getDefaultService()
      if (preferred !== '' && preferred !== undefined && preferred !== null) shipmentForm.serviceType = preferred
    }
  }

  async function refresh() {
    refreshing.value = true
    try {
      await loadServiceLevels()
    } finally {
      refreshing.value = false
    }
  }

  async function checkServiceArea() {
    const zip = customerForm.zipCode
    if (zip === '') return
    const result = await courier.checkZipCode(zip)
    if (isError(result)) {
      toast.error('Failed to check if zipcode is in service area')
      console.error(`Failed to check if zipcode is in service area - ${result.error.message}`)
      return
    }
    const { zipCode: _, ...others } = fieldErrors.value
    if (result.data) {
      fieldErrors.value = others
    } else {
      const message = `${zip} is not in your service area.`
      toast.error(message)
      fieldErrors.value = { ...others, zipCode: message }
    }
  }

  async function onFound(customer: CustomerData) {
    Object.assign(customerForm, customerFormOf(customer))
    fieldErrors.value = messagesOfEmpty(fieldErrors.value, customerForm)
    await booking.loadStanding(customer)
    shipmentForm.timeAvailable = hoursAndMinutes(new Date())
    Object.assign(shipmentForm, metadataFields(pharmacy(), customer))
    await checkServiceArea()
  }

  const addExtraPrescription = (code: string) => addExtra(shipmentForm, code)

  function onScan(text: string) {
    if (busy.value) return
    if (!customers.selectedCustomer.value) {
      void customers.searchCustomer(text)
    } else if (extrasShown.value) {
      addExtraPrescription(text)
    }
  }

  function clearAll() {
    if (busy.value) return
    Object.assign(customerForm, emptyCustomerForm())
    Object.assign(shipmentForm, emptyShipmentForm(appSettings.getDefaultService()))
    fieldErrors.value = {}
    customers.clear()
    booking.clear()
  }

  function take() {
    const taken = bookingOf(customers.selectedCustomer.value, customerForm, shipmentForm, serviceLevels.value)
    if (!taken) toast.error(noServiceLevels)
    return taken
  }

  async function createShipment() {
    if (busy.value) return
    if (!booking.booked.value) {
      fieldErrors.value = validateShipTo(customerForm, nameRules.value, fieldErrors.value)
      if (Object.keys(fieldErrors.value).length > 0) return
    }
    if (await booking.press(take)) clearAll()
  }

  async function setAsDefault() {
    const id = shipmentForm.serviceType
    if (id === '' || id === undefined || id === null) return
    await appSettings.setDefaultService(id)
    const level = resolveLevel(serviceLevels.value, id)
    if (!level) toast.error('Could not determine the selected service level.')
    else toast.success(`${level.ServiceLevel} has been set as the default`)
  }

  return {
    serviceLevels,
    refreshing,
    creationState: booking.creationState,
    customerForm,
    shipmentForm,
    fieldErrors,
    searchText: customers.searchText,
    searching: customers.searching,
    searchError: customers.searchError,
    selectedCustomer: customers.selectedCustomer,
    booked: booking.booked,
    standingNotice: booking.standingNotice,
    nameRules,
    extrasShown,
    busy,
    start,
    refresh,
    checkServiceArea,
    search: customers.search,
    onScan,
    addExtraPrescription,
    clearAll,
    createShipment,
    setAsDefault,
  }
}
