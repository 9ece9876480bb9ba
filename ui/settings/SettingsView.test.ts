import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, expect, it, vi } from 'vitest'
import { registerScriptedPlugins } from '../adapters/testing/fake-plugin'
import { installFakeShell, type FakeShell } from '../shell/testing/fake-shell'
import { AppSettings } from './app-settings'
import SettingsView from './SettingsView.vue'

let shell: FakeShell

afterEach(() => {
  shell.uninstall()
  vi.restoreAllMocks()
  document.body.innerHTML = ''
})

it('marks each section a failed Save left a message in', async () => {
  for (const method of ['info', 'warn', 'error'] as const) vi.spyOn(console, method).mockImplementation(() => {})
  registerScriptedPlugins([])
  // No settings file: the Liberty host, the courier and the location are empty.
  shell = installFakeShell()
  await AppSettings.load()
  const wrapper = mount(SettingsView, { attachTo: document.body })
  await flushPromises()
  const marked = () => wrapper.findAll('nav button[data-error]').map((b) => b.attributes('id'))

  expect(marked()).toEqual([])
  await wrapper.find('#settingsSave').trigger('click')
  await flushPromises()
  expect(marked()).toEqual(['section-pharmacy', 'section-courier', 'section-location'])
  expect(wrapper.find('#section-courier').text()).toContain('(has errors)')
  await wrapper.find('#section-courier').trigger('click')
  expect(wrapper.find('#courierUrl-message').exists()).toBe(true)
  wrapper.unmount()
})
