import { mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { AppSettings } from '../settings/app-settings'
import { defaultSettings, type StoredSettings } from '../settings/model'
import { installFakeShell, type FakeShell } from '../shell/testing/fake-shell'
import DirectShipView from './DirectShipView.vue'
import MainApp from './MainApp.vue'
import SearchSidebar from './SearchSidebar.vue'

let shell: FakeShell
beforeEach(() => {
  shell = installFakeShell({ http: () => ({ status: 200, body: '[]' }) })
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => {
  shell.uninstall()
  vi.restoreAllMocks()
})

const select = (id: string) => ((AppSettings.current.pharmacy as { currentSelection: string }).currentSelection = id)

describe('MainApp', () => {
  it('follows the selected system between search-and-ship and the board', async () => {
    AppSettings.setCurrent(defaultSettings() as StoredSettings)
    select('CustomQR')
    const wrapper = mount(MainApp)
    expect(wrapper.findComponent(DirectShipView).exists()).toBe(true)
    for (const [id, direct] of [
      ['PrimeRX', false],
      ['Liberty', true],
      ['ComputerRX', false],
    ] as const) {
      select(id)
      await nextTick()
      expect([
        id,
        wrapper.findComponent(DirectShipView).exists(),
        wrapper.findComponent(SearchSidebar).exists(),
      ]).toEqual([id, direct, !direct])
    }
  })
})

describe('SearchSidebar', () => {
  it('reports every change, and a submitted text only when it is not blank', async () => {
    AppSettings.setCurrent(defaultSettings() as StoredSettings)
    const wrapper = mount(SearchSidebar)
    const field = wrapper.find('#barcode_search')
    await field.setValue('  ')
    await field.trigger('keyup', { key: 'Enter' })
    expect(wrapper.find('[role="alert"]').text()).toBe('Please enter a search query')
    await field.setValue(' RX1 ')
    await wrapper.find('button').trigger('click')
    expect(wrapper.find('[role="alert"]').exists()).toBe(false)
    expect(wrapper.emitted('search')).toEqual([['  '], [' RX1 '], [' RX1 ']])
    await field.setValue('')
    expect(wrapper.emitted('search')!.at(-1)).toEqual([''])
  })
})
