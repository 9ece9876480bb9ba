// The search-and-ship screen's state and its roads: search, service-area check,
// and the booking that records, writes back and prints. A booked order is kept
// until it is finished or cleared, so a second press never books it twice.
import { computed, reactive, ref } from 'vue'
import type { CustomerData } from '../adapters/plugin'
import { usePharmacyPlugin } from '../adapters/use-pharmacy-plugin'
import { logIfVerbose } from '../adapters/verbose-log'
import { toast } from '../components/toast'
import { printLabel, shipFromLocation, type LabelData } from '../label'
import { AppSettings } from '../settings/app-settings'
import { hoursAndMinutes } from '../shell/clock-text'
import { errorMessage } from '../shell/error-message'
import { isError } from '../shell/result'
import { getAppDb } from './app-db'
import { labelFailedText } from './booked-texts'
import { CourierApi } from './courier-api'
import { attemptNotice, confirmBookAgain, type CourierAttempt } from './courier-attempts'
import type { CreatedOrder, CustomerForm, PriceSet, ShipmentForm } from './courier-types'
import { loadServiceLevels as loadCourierServiceLevels } from './service-levels'
import { directShipAttemptKey } from './shipment-insert'
import { validateShipTo, type FieldErrors, type NameRules } from './ship-to-validation'

export type CreationState = 'idle' | 'creating' | 'printing'

const emptyCustomerForm = (): CustomerForm => ({
  firstName: '',
  lastName: '',
  address: '',
  city: '',
  state: '',
  zipCode: '',
  phone: '',
  email: '',
  company: '',
})

const emptyShipmentForm = (): ShipmentForm => ({
  serviceType: AppSettings.getDefaultService(),
  timeAvailable: '',
  numberOfPackages: '1',
  declaredValue: undefined,
  extraPrescriptions: [],
  specialInstructions: '',
  description: '',
  signatureRequired: false,
  needsRefrigeration: false,
})

/** What one booking is made of, taken when Create Shipment is pressed. */
type Booking = {
  customer: CustomerData
  customerForm: CustomerForm
  shipmentForm: ShipmentForm
  level: PriceSet
}

/** A courier order that exists, and which of the steps after booking are done. */
type BookedOrder = Booking & { order: CreatedOrder; recorded: boolean; writtenBack: boolean }

const noServiceLevels = 'No service levels are loaded. Please refresh service levels and try again.'

// This screen names a page error's kind too ("Error: …").
const failureText = (err: unknown) => errorMessage(err instanceof Error ? String(err) : err)

export function useDirectShip() {
  const plugin = usePharmacyPlugin()
  const serviceLevels = ref<PriceSet[]>([])
  const refreshing = ref(false)
  const creationState = ref<CreationState>('idle')
  const customerForm = reactive(emptyCustomerForm())
  const shipmentForm = reactive(emptyShipmentForm())
  const fieldErrors = ref<FieldErrors>({})
  const searchText = ref('')
  const searching = ref(false)
  const searchError = ref<string | null>(null)
  const selectedCustomer = ref<CustomerData | null>(null)
  const booked = ref<BookedOrder | null>(null)
  // The found customer's prescription sent to the courier before with no stored answer.
  const standing = ref<CourierAttempt | null>(null)
  const standingNotice = computed(() => (standing.value ? `This order ${attemptNotice(standing.value)}.` : ''))

  const pharmacy = () => AppSettings.current.pharmacy
  const pharmacySettings = () =>
    pharmacy().settings as { verboseLogging?: boolean; firstNameRequired?: boolean; lastNameRequired?: boolean }
  const verbose = () => Boolean(pharmacySettings().verboseLogging)
  const log = (message: string) => logIfVerbose(pharmacySettings(), message)
  const nameRules = computed<NameRules>(() => ({
    firstNameRequired: pharmacy().currentSelection === 'Database' && pharmacySettings().firstNameRequired === true,
    lastNameRequired: pharmacySettings().lastNameRequired === true,
  }))
  const extrasShown = computed(() => !['Pioneer', 'PioneerApi'].includes(pharmacy().currentSelection))
  const busy = computed(() => creationState.value !== 'idle')

  async function loadServiceLevels(): Promise<boolean> {
    const levels = await loadCourierServiceLevels()
    if (levels) serviceLevels.value = levels
    return levels !== null
  }

  async function start() {
    if (await loadServiceLevels()) {
      const preferred = AppSettings.getDefaultService()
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
    const result = await CourierApi.checkZipCode(zip)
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

  function applyMetadata(customer: CustomerData) {
    const metadata = customer.metadata
    if (!metadata) return
    const selection = pharmacy().currentSelection
    if (selection === 'Database') {
      shipmentForm.needsRefrigeration = Boolean(metadata.needsRefrigeration ?? false)
      shipmentForm.signatureRequired = Boolean(metadata.isSignatureRequired ?? false)
      shipmentForm.specialInstructions = String(metadata.instructions ?? '')
      shipmentForm.description = String(metadata.description ?? '')
    } else if (selection === 'PioneerApi') {
      shipmentForm.declaredValue = (metadata.declaredValue as number | string | undefined) ?? 0
    }
  }

  async function loadStanding(customer: CustomerData) {
    try {
      standing.value = await getAppDb().standingAttempt(directShipAttemptKey(customer))
    } catch (err) {
      standing.value = null
      console.error('The standing courier attempts could not be read:', err)
    }
  }

  async function searchCustomer(query: string) {
    searching.value = true
    searchError.value = null
    try {
      const customer = await plugin.searchCustomer(query)
      if (!customer) {
        searchError.value = plugin.error.value || 'Customer not found'
        return
      }
      for (const field of Object.keys(customerForm) as Array<keyof CustomerForm>) customerForm[field] = customer[field]
      selectedCustomer.value = customer
      await loadStanding(customer)
      shipmentForm.timeAvailable = hoursAndMinutes(new Date())
      applyMetadata(customer)
      await checkServiceArea()
    } catch (err) {
      searchError.value = errorMessage(err, 'Search failed')
    } finally {
      searching.value = false
    }
  }

  async function search() {
    if (busy.value) return
    if (searchText.value.trim() === '') {
      searchError.value = 'Please enter a search query'
      return
    }
    await searchCustomer(searchText.value)
  }

  /** Adds a code once; false when it is already in the list. */
  function addExtraPrescription(code: string): boolean {
    if (code === '' || shipmentForm.extraPrescriptions.includes(code)) return false
    shipmentForm.extraPrescriptions.push(code)
    return true
  }

  function onScan(text: string) {
    if (busy.value) return
    if (!selectedCustomer.value) {
      void searchCustomer(text)
    } else if (extrasShown.value) {
      addExtraPrescription(text)
    }
  }

  function clearAll() {
    if (busy.value) return
    Object.assign(customerForm, emptyCustomerForm())
    Object.assign(shipmentForm, emptyShipmentForm())
    fieldErrors.value = {}
    searchText.value = ''
    searchError.value = null
    selectedCustomer.value = null
    booked.value = null
    standing.value = null
  }

  const resolveLevel = (serviceType: unknown): PriceSet | undefined =>
    serviceLevels.value.find((level) => level.ID === serviceType) ?? serviceLevels.value[0]

  function takeBooking(): Booking | null {
    const customer = selectedCustomer.value
    if (!customer) throw new Error('No customer has been found for this order')
    const level = resolveLevel(shipmentForm.serviceType)
    if (!level) {
      toast.error(noServiceLevels)
      return null
    }
    const options = JSON.parse(JSON.stringify(shipmentForm)) as ShipmentForm
    return { customer, customerForm: { ...customerForm }, shipmentForm: { ...options, serviceType: level.ID }, level }
  }

  function labelData(b: BookedOrder): LabelData {
    const form = b.customerForm
    return {
      trackingNumber: String(b.order.TrackingNumber ?? ''),
      serviceType: b.level.ServiceLevel,
      shipFrom: shipFromLocation(),
      shipTo: {
        address: form.address,
        company: form.company,
        city: form.city,
        state: form.state,
        zipCode: form.zipCode,
        name: `${form.firstName} ${form.lastName}`,
        phone: form.phone,
      },
      description: b.shipmentForm.description,
      specialInstructions: b.shipmentForm.specialInstructions,
      signatureRequired: b.shipmentForm.signatureRequired,
      refrigerated: b.shipmentForm.needsRefrigeration,
    }
  }

  async function book(booking: Booking): Promise<BookedOrder | null> {
    const { customer } = booking
    if (standing.value && !confirmBookAgain(standing.value)) return null
    const key = directShipAttemptKey(customer)
    const result = await CourierApi.createShipment(booking.customerForm, booking.shipmentForm, customer, verbose(), key)
    if (isError(result)) {
      log(
        `failed to create shipment for ${customer.firstName} ${customer.lastName}, error message: ${result.error.message}`,
      )
      // Booked without a tracking number: the courier's text already says what happened.
      toast.error(
        result.error.courierOrderId
          ? result.error.message
          : `Failed to create in courier order: ${result.error.message}`,
      )
      if (result.error.sent) await loadStanding(customer)
      return null
    }
    return { ...booking, order: result.data, recorded: false, writtenBack: false }
  }

  /** Record, write back and print; each step done stays done for the next press. */
  async function finish(b: BookedOrder): Promise<boolean> {
    const { customer } = b
    if (!b.recorded) {
      log(`Attempting to insert shipment into local database: ${customer.firstName} ${customer.lastName}`)
      await getAppDb().insertShipment(b.order, customer, pharmacy())
      b.recorded = true
      await getAppDb().clearAttempts(directShipAttemptKey(customer))
    }
    if (!b.writtenBack) {
      const shipment = { serviceType: b.level.ServiceLevel, order: b.order, extra: b.shipmentForm.extraPrescriptions }
      if (!(await plugin.afterShipmentCreated(shipment, customer))) {
        toast.error(plugin.error.value ?? 'The pharmacy system could not be updated')
        return false
      }
      b.writtenBack = true
    }
    creationState.value = 'printing'
    const copies = Number.parseInt(b.shipmentForm.numberOfPackages, 10) || 1
    const printed = await printLabel(labelData(b), { copies }).catch((err: unknown) => ({
      status: 'error' as const,
      error: { message: failureText(err) },
    }))
    if (isError(printed)) {
      toast.error(labelFailedText(String(b.order.TrackingNumber), printed.error.message))
      return false
    }
    return true
  }

  async function createShipment() {
    if (busy.value) return
    if (!booked.value) {
      fieldErrors.value = validateShipTo(customerForm, nameRules.value, fieldErrors.value)
      if (Object.keys(fieldErrors.value).length > 0) return
    }
    creationState.value = 'creating'
    try {
      if (!booked.value) {
        const booking = takeBooking()
        if (!booking) return
        booked.value = await book(booking)
        if (!booked.value) return
      }
      if (!(await finish(booked.value))) return
      toast.success('Order has been created')
      creationState.value = 'idle'
      clearAll()
    } catch (err) {
      toast.error(`Shipment creation failed: ${failureText(err)}`)
      console.error('Shipment creation failed:', err)
    } finally {
      creationState.value = 'idle'
    }
  }

  async function setAsDefault() {
    const id = shipmentForm.serviceType
    if (id === '' || id === undefined || id === null) return
    await AppSettings.setDefaultService(id)
    const level = resolveLevel(id)
    if (!level) toast.error('Could not determine the selected service level.')
    else toast.success(`${level.ServiceLevel} has been set as the default`)
  }

  return {
    serviceLevels,
    refreshing,
    creationState,
    customerForm,
    shipmentForm,
    fieldErrors,
    searchText,
    searching,
    searchError,
    selectedCustomer,
    booked,
    standingNotice,
    nameRules,
    extrasShown,
    busy,
    start,
    refresh,
    checkServiceArea,
    search,
    onScan,
    addExtraPrescription,
    clearAll,
    createShipment,
    setAsDefault,
  }
}
