import { describe, expect, it } from 'vitest'
import { ref } from 'vue'
import type { CustomerData } from '../courier/pharmacy-records'
import { useCustomerSearch } from './use-customer-search'

const ann = { firstName: 'Ann', lastName: 'Lee', searchedValue: 'RX42' } as CustomerData

type Case = {
  text: string
  busy?: boolean
  found?: CustomerData | null
  pluginError?: string
  onFound?: () => Promise<void>
}

function searchRig({ text, busy = false, found = ann, pluginError, onFound = async () => {} }: Case) {
  const asked: string[] = []
  const handed: CustomerData[] = []
  const error = ref<string | null>(null)
  const search = useCustomerSearch({
    plugin: {
      error,
      searchCustomer: async (query) => {
        asked.push(query)
        if (!found && pluginError) error.value = pluginError
        return found
      },
    },
    busy: ref(busy),
    onFound: async (customer) => {
      handed.push(customer)
      await onFound()
    },
  })
  search.searchText.value = text
  return { search, asked, handed }
}

describe('useCustomerSearch', () => {
  it.each<[string, Case, string[], string | null, CustomerData | null]>([
    // case, asked of the system, the search error, the selected customer
    ['a found customer', { text: 'RX42' }, ['RX42'], null, ann],
    ['an empty text', { text: '   ' }, [], 'Please enter a search query', null],
    ['a press while booking', { text: 'RX42', busy: true }, [], null, null],
    [
      'no customer, with the system saying why',
      { text: 'RX9', found: null, pluginError: 'No such Rx' },
      ['RX9'],
      'No such Rx',
      null,
    ],
    ['no customer, the system silent', { text: 'RX9', found: null }, ['RX9'], 'Customer not found', null],
    [
      'a customer whose forms cannot be filled',
      { text: 'RX42', onFound: () => Promise.reject(new Error('database is locked')) },
      ['RX42'],
      'database is locked',
      ann,
    ],
    [
      'a bare text thrown while filling',
      { text: 'RX42', onFound: () => Promise.reject('boom') },
      ['RX42'],
      'Search failed',
      ann,
    ],
  ])('%s', async (_, given, asked, error, selected) => {
    const rig = searchRig(given)
    await rig.search.search()
    expect([rig.asked, rig.search.searchError.value, rig.search.selectedCustomer.value]).toEqual([
      asked,
      error,
      selected,
    ])
    expect(rig.handed).toEqual(selected ? [selected] : [])
    expect(rig.search.searching.value).toBe(false)
  })

  it('searches a scanned text as given, and clears what a search left', async () => {
    const rig = searchRig({ text: '' })
    await rig.search.searchCustomer('  RX42 ')
    expect(rig.asked).toEqual(['  RX42 '])
    rig.search.searchText.value = 'RX42'
    rig.search.clear()
    expect([rig.search.searchText.value, rig.search.searchError.value, rig.search.selectedCustomer.value]).toEqual([
      '',
      null,
      null,
    ])
  })
})
