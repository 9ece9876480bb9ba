// The search-and-ship screen's customer search: a typed or scanned text goes to
// the active pharmacy system, and a found customer is handed on to fill the forms.
import { ref, type Ref } from 'vue'
import type { CustomerData } from '../courier/pharmacy-records'
import type { usePharmacyPlugin } from '../adapters/use-pharmacy-plugin'
import { errorMessage } from '../shell/error-message'

export type CustomerSearchServices = {
  plugin: Pick<ReturnType<typeof usePharmacyPlugin>, 'searchCustomer' | 'error'>
  /** While the screen is booking, no search starts. */
  busy: Readonly<Ref<boolean>>
  /** Fills the forms from the customer just found; a failure there is the search's failure. */
  onFound: (customer: CustomerData) => Promise<void>
}

export function useCustomerSearch({ plugin, busy, onFound }: CustomerSearchServices) {
  const searchText = ref('')
  const searching = ref(false)
  const searchError = ref<string | null>(null)
  const selectedCustomer = ref<CustomerData | null>(null)

  async function searchCustomer(query: string) {
    searching.value = true
    searchError.value = null
    try {
      const customer = await plugin.searchCustomer(query)
      if (!customer) {
        searchError.value = plugin.error.value || 'Customer not found'
        return
      }
      selectedCustomer.value = customer
      await onFound(customer)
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

  function clear() {
    searchText.value = ''
    searchError.value = null
    selectedCustomer.value = null
  }

  return { searchText, searching, searchError, selectedCustomer, searchCustomer, search, clear }
}
