// The booking of the search-and-ship screen: its courier call, its local record of
// the shipment and its write-back, run as the one booking run. A booked order is
// kept until it is finished or cleared, so the next press resumes at the step that
// failed and never books it twice.
import { computed, ref } from 'vue'
import type { CustomerData } from '../courier/pharmacy-records'
import type { usePharmacyPlugin } from '../adapters/use-pharmacy-plugin'
import { logIfVerbose } from '../adapters/verbose-log'
import { toast } from '../components/toast'
import { shipFromLocation, type printLabel } from '../label'
import type { AppSettings } from '../settings/app-settings'
import { isError } from '../shell/result'
import type { AppDb } from '../courier/app-db'
import { failureText, runBooking, type BookingSteps } from '../courier/booking-run'
import type { CourierApi } from '../courier/courier-api'
import { attemptNotice, type CourierAttempt } from '../courier/courier-attempts'
import { labelOf, switchesOf, type BookedOrder, type Booking } from './ship-forms'
import { directShipAttemptKey } from '../courier/shipment-insert'

type CreationState = 'idle' | 'creating' | 'printing'

export type BookingServices = {
  appSettings: Pick<typeof AppSettings, 'current'>
  courier: Pick<typeof CourierApi, 'createShipment'>
  plugin: Pick<ReturnType<typeof usePharmacyPlugin>, 'currentPlugin' | 'afterShipmentCreated' | 'error'>
  appDb: () => Pick<AppDb, 'insertShipment' | 'clearAttempts' | 'standingAttempt'>
  print: typeof printLabel
}

export function useBooking({ appSettings, courier, plugin, appDb, print }: BookingServices) {
  const creationState = ref<CreationState>('idle')
  const booked = ref<BookedOrder | null>(null)
  // The found customer's prescription sent to the courier before with no stored answer.
  const standing = ref<CourierAttempt | null>(null)
  const standingNotice = computed(() => (standing.value ? `This order ${attemptNotice(standing.value)}.` : ''))

  const pharmacy = () => appSettings.current.pharmacy
  const verbose = () => Boolean(switchesOf(pharmacy()).verboseLogging)
  const log = (message: string) => logIfVerbose(switchesOf(pharmacy()), message)
  // The shipment row and the courier attempt are named by the active system.
  function software(): string {
    const active = plugin.currentPlugin.value
    if (!active) throw new Error('No pharmacy system is active')
    return active.id
  }
  const attemptKey = (customer: CustomerData) => directShipAttemptKey(customer, software())

  async function loadStanding(customer: CustomerData) {
    try {
      standing.value = await appDb().standingAttempt(attemptKey(customer))
    } catch (err) {
      standing.value = null
      console.error('The standing courier attempts could not be read:', err)
    }
  }

  /** The search-and-ship screen's steps of the booking run. */
  const stepsOf = (take: () => Booking | null): BookingSteps<BookedOrder> => ({
    standing: standing.value,
    book: async () => {
      const booking = take()
      return booking ? book(booking) : null
    },
    record: async ({ order, customer }) => {
      log(`Attempting to insert shipment into local database: ${customer.firstName} ${customer.lastName}`)
      await appDb().insertShipment(order, customer, pharmacy(), software())
      return null
    },
    clearAttempts: ({ customer }) => appDb().clearAttempts(attemptKey(customer)),
    writeBack: async (b) => {
      const shipment = { serviceType: b.level.ServiceLevel, order: b.order, extra: b.shipmentForm.extraPrescriptions }
      if (await plugin.afterShipmentCreated(shipment, b.customer)) return null
      return plugin.error.value ?? 'The pharmacy system could not be updated'
    },
    label: (b) => ({
      data: labelOf(b, shipFromLocation()),
      copies: Number.parseInt(b.shipmentForm.numberOfPackages, 10) || 1,
      tracking: String(b.order.TrackingNumber),
    }),
    print,
    printing: () => (creationState.value = 'printing'),
  })

  async function book(booking: Booking): Promise<BookedOrder | string> {
    const { customer } = booking
    const key = attemptKey(customer)
    const result = await courier.createShipment(booking.customerForm, booking.shipmentForm, customer, verbose(), key)
    if (isError(result)) {
      log(
        `failed to create shipment for ${customer.firstName} ${customer.lastName}, error message: ${result.error.message}`,
      )
      if (result.error.sent) await loadStanding(customer)
      // Booked without a tracking number: the courier's text already says what happened.
      return result.error.courierOrderId
        ? result.error.message
        : `Failed to create in courier order: ${result.error.message}`
    }
    return { ...booking, order: result.data, recorded: false, writtenBack: false }
  }

  /**
   * One press of Create Shipment: books what `take` gives when no order is booked
   * yet, then the steps still to do. True once the order is finished.
   */
  async function press(take: () => Booking | null): Promise<boolean> {
    creationState.value = 'creating'
    try {
      const end = await runBooking(booked.value, (b) => (booked.value = b), stepsOf(take))
      if (end.ended !== 'done') {
        if (end.ended !== 'not booked') toast.error(end.why)
        return false
      }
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
