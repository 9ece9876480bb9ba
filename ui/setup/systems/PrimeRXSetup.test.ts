import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import * as m from '../../settings/model'
import { installFakeShell, type FakeShell } from '../../shell/testing/fake-shell'
import ComputerRXSetup from './ComputerRXSetup.vue'
import PrimeRXSetup from './PrimeRXSetup.vue'

let shell: FakeShell | undefined

afterEach(() => {
  shell?.uninstall()
  vi.restoreAllMocks()
})

function mountPage(picked: () => unknown) {
  // The courier is not set up yet, as on a first run.
  vi.spyOn(console, 'error').mockImplementation(() => {})
  shell = installFakeShell({ commands: { pick_folder: picked } })
  const settings = { ...m.defaultPrimeRXSettings(), primeImportPath: 'C:\\typed in', primeExportPath: '' }
  const wrapper = mount(PrimeRXSetup, { props: { settings } })
  return { wrapper, settings }
}

describe('Browse Folder', () => {
  it.each([
    ['a chosen folder replaces the typed text', () => 'C:\\Pharmacy\\Import', 'C:\\Pharmacy\\Import'],
    ['a cancelled chooser keeps it', () => null, 'C:\\typed in'],
    ['an empty answer keeps it', () => '', 'C:\\typed in'],
    [
      'a failed chooser keeps it',
      () => {
        throw 'no display'
      },
      'C:\\typed in',
    ],
  ])('%s', async (_, picked, kept) => {
    const { wrapper, settings } = mountPage(picked)
    await wrapper.get('#primeImportPath-browse').trigger('click')
    await flushPromises()
    expect([settings.primeImportPath, settings.primeExportPath]).toEqual([kept, ''])
    expect((wrapper.get('#primeImportPath').element as HTMLInputElement).value).toBe(kept)
    expect(shell!.commandsCalled('pick_folder').map((c) => c.args)).toEqual([{}])
  })

  it('each button fills its own field', async () => {
    const { wrapper, settings } = mountPage(() => '/srv/export')
    await wrapper.get('#primeExportPath-browse').trigger('click')
    await flushPromises()
    expect([settings.primeImportPath, settings.primeExportPath]).toEqual(['C:\\typed in', '/srv/export'])
  })
})

it('shows the check’s messages under their fields, the location defaults’ in the block', async () => {
  vi.spyOn(console, 'error').mockImplementation(() => {})
  shell = installFakeShell()
  const errors = {
    computerSystemDataPath: 'System data path is required',
    locationDefaults: { deliveryHistory: 'Cannot exceed 30 days' },
  }
  const wrapper = mount(ComputerRXSetup, { props: { settings: m.defaultComputerRXSettings(), errors } })
  await flushPromises()
  expect(wrapper.get('#computerSystemDataPath-message').text()).toBe('System data path is required')
  expect(wrapper.find('#computerImportExportPath-message').exists()).toBe(false)
  expect(wrapper.text()).toContain('Cannot exceed 30 days')
})
