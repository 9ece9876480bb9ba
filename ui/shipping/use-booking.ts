// The booking of the search-and-ship screen: book at the courier, record the
// shipment, write it back to the pharmacy system, print the label. A booked order
// is kept until it is finished or cleared, so the next press resumes at the step
// that failed and never books it twice.
import { computed, ref } from 'vue'
import type { CustomerData } from '../adapters/plugin'
import type { usePharmacyPlugin } from '../adapters/use-pharmacy-plugin'
import { logIfVerbose } from '../adapters/verbose-log'
import { toast } from '../components/toast'
import { shipFromLocation, type printLabel } from '../label'
import type { AppSettings } from '../settings/app-settings'
import { errorMessage } from '../shell/error-message'
import { isError } from '../shell/result'
import type { AppDb } from './app-db'
import { labelFailedText } from './booked-texts'
import type { CourierApi } from './courier-api'
import { attemptNotice, confirmBookAgain, type CourierAttempt } from './courier-attempts'
import { labelOf, switchesOf, type BookedOrder, type Booking } from './ship-forms'
import { directShipAttemptKey } from './shipment-insert'

type CreationState = 'idle' | 'creating' | 'printing'

export type BookingServices = {
  appSettings: Pick<typeof AppSettings, 'current'>
  courier: Pick<typeof CourierApi, 'createShipment'>
  plugin: Pick<ReturnType<typeof usePharmacyPlugin>, 'afterShipmentCreated' | 'error'>
  appDb: () => Pick<AppDb, 'insertShipment' | 'clearAttempts' | 'standingAttempt'>
  print: typeof printLabel
}

// This screen names a page error's kind too ("Error: …").
const failureText = (err: unknown) => errorMessage(err instanceof Error ? String(err) : err)

export function useBooking({ appSettings, courier, plugin, appDb, print }: BookingServices) {
  const creationState = ref<CreationState>('idle')
  const booked = ref<BookedOrder | null>(null)
  // The found customer's prescription sent to the courier before with no stored answer.
  const standing = ref<CourierAttempt | null>(null)
  const standingNotice = computed(() => (standing.value ? `This order ${attemptNotice(standing.value)}.` : ''))

  const pharmacy = () => appSettings.current.pharmacy
  const verbose = () => Boolean(switchesOf(pharmacy()).verboseLogging)
  const log = (message: string) => logIfVerbose(switchesOf(pharmacy()), message)

  async function loadStanding(customer: CustomerData) {
    try {
      standing.value = await appDb().standingAttempt(directShipAttemptKey(customer))
    } catch (err) {
      standing.value = null
      console.error('The standing courier attempts could not be read:', err)
    }
  }

  async function book(booking: Booking): Promise<BookedOrder | null> {
    const { customer } = booking
    if (standing.value && !confirmBookAgain(standing.value)) return null
    const key = directShipAttemptKey(customer)
    const result = await courier.createShipment(booking.customerForm, booking.shipmentForm, customer, verbose(), key)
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
      await appDb().insertShipment(b.order, customer, pharmacy())
      b.recorded = true
      await appDb().clearAttempts(directShipAttemptKey(customer))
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
    const printed = await print(labelOf(b, shipFromLocation()), { copies }).catch((err: unknown) => ({
      status: 'error' as const,
      error: { message: failureText(err) },
    }))
    if (isError(printed)) {
      toast.error(labelFailedText(String(b.order.TrackingNumber), printed.error.message))
      return false
    }
    return true
  }

  /**
   * One press of Create Shipment: books what `take` gives when no order is booked
   * yet, then the steps still to do. True once the order is finished.
   */
  async function press(take: () => Booking | null): Promise<boolean> {
    creationState.value = 'creating'
    try {
      if (!booked.value) {
        const booking = take()
        if (!booking) return false
        booked.value = await book(booking)
        if (!booked.value) return false
      }
      if (!(await finish(booked.value))) return false
      toast.success('Order has been created')
      return true
    } catch (err) {
      toast.error(`Shipment creation failed: ${failureText(err)}`)
      console.error('Shipment creation failed:', err)
      return false
    } finally {
      creationState.value = 'idle'
    }
  }

  function clear() {
    booked.value = null
    standing.value = null
  }

  return { creationState, booked, standingNotice, loadStanding, press, clear }
}
