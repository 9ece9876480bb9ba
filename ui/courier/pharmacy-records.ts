// The records a pharmacy system hands over and the courier layer keeps: a found
// customer, an order's places and service, and the result every call answers with.

export type PluginErrorType = 'connection' | 'notFound' | 'validation' | 'unknown'
export type PluginError = { type: PluginErrorType; message: string }

export type PluginResult<T = undefined> = { status: 'success'; data: T } | { status: 'error'; error: PluginError }

export const succeeded = <T>(data: T): PluginResult<T> => ({ status: 'success', data })
export const failed = (type: PluginErrorType, message: string): PluginResult<never> => ({
  status: 'error',
  error: { type, message },
})

export type CustomerData = {
  firstName: string
  lastName: string
  address: string
  city: string
  state: string
  zipCode: string
  phone: string
  email: string
  company: string
  pharmacyReferenceId?: string
  searchedValue: string
  metadata?: Record<string, unknown>
}

export const OrderTabStatus = {
  New: 'new',
  InProgress: 'in_progress',
  Delivered: 'delivered',
  Canceled: 'canceled',
} as const
export type OrderTabStatus = (typeof OrderTabStatus)[keyof typeof OrderTabStatus]

export type PharmacyLocation = {
  contactName: string
  companyName: string
  addressLine1: string
  addressLine2: string
  city: string
  state: string
  postalCode: string
  country: string
  email: string
  phone: string
  comments: string
  category: string
  latitudeLongitude: string
}

export type PriceSetRef = { id: string; text: string }
