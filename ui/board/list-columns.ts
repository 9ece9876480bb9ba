// The columns and search fields that the three listing tabs share.
import type { Column } from './OrdersListTab.vue'
import { patientOrFacility, searchFields } from './order-rules'

export const orderColumn: Column = { label: 'Order', text: (o) => o.orderId }
export const patientColumn: Column = { label: 'Patient/Facility', text: patientOrFacility }
export const trackingColumn: Column = { label: 'Tracking', text: (o) => o.trackingNumber }

export const listSearch = [searchFields.orderId, searchFields.company, searchFields.contact, searchFields.tracking]
