import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { pluginRegistry } from '../../adapters/registry'
import { AppSettings } from '../../settings/app-settings'
import * as m from '../../settings/model'
import { installFakeShell, type FakeShell } from '../../shell/testing/fake-shell'
import SetupWizard from './SetupWizard.vue'

let shell: FakeShell

beforeEach(() => {
  shell = installFakeShell({ commands: { list_printers: () => ({ status: 'success', data: [] }) } })
  pluginRegistry.clear()
  vi.spyOn(console, 'info').mockImplementation(() => {})
})

afterEach(() => {
  shell.uninstall()
  vi.restoreAllMocks()
  document.body.innerHTML = ''
})

function mountWizard() {
  const s = m.defaultSettings()
  s.pharmacy = { currentSelection: 'CustomQR', settings: m.defaultCustomQRSettings() }
  AppSettings.setCurrent(s)
  return mount(SetupWizard, { attachTo: document.body })
}

const headers = (wrapper: ReturnType<typeof mount>) =>
  wrapper
    .findAll('ol button')
    .map((b) => [
      b.attributes('aria-label'),
      b.attributes('aria-current') ?? '',
      b.attributes('disabled') !== undefined,
    ])

const click = async (wrapper: ReturnType<typeof mount>, selector: string) => {
  await wrapper.get(selector).trigger('click')
  await flushPromises()
}

describe('SetupWizard', () => {
  it('walks from the welcome card through the numbered steps and back', async () => {
    const wrapper = mountWizard()
    expect(wrapper.get('h2').text()).toBe('Welcome to Quenbrook')
    expect(wrapper.find('#setupBack').exists()).toBe(false)
    expect(wrapper.get('#setupNext').text()).toBe('Next')

    await click(wrapper, '#setupNext')
    expect(headers(wrapper)).toEqual([
      ['Pharmacy', 'step', false],
      ['Courier', '', true],
      ['Location', '', true],
      ['Printing', '', true],
    ])
    expect(wrapper.get('#setupBack').text()).toBe('Back to Software Select')
    await vi.waitFor(() => expect(wrapper.get('#pharmacySettings').text()).toContain('QR Configuration'))

    await click(wrapper, '#setupNext')
    expect(wrapper.find('#courierUrl').exists()).toBe(true)
    expect(wrapper.get('#setupBack').text()).toBe('Back to Pharmacy Details')
    expect(wrapper.get('#setupNext').attributes('disabled')).toBeDefined()
    expect(wrapper.findAll('ol li > span').map((s) => s.classes())).toEqual([
      expect.arrayContaining(['text-[#4A5565]']),
      expect.arrayContaining(['text-[#FB2C36]']),
      expect.arrayContaining(['text-[#4A5565]']),
      expect.arrayContaining(['text-[#4A5565]']),
    ])

    await click(wrapper, 'ol button[data-step="1"]')
    expect(wrapper.find('#pharmacySettings').exists()).toBe(true)
    await click(wrapper, '#setupBack')
    expect(wrapper.get('h2').text()).toBe('Welcome to Quenbrook')
    wrapper.unmount()
  })

  it('starts each step with the focus on its first field, whichever button led there', async () => {
    const wrapper = mountWizard()
    const focused = () => document.activeElement?.id
    await click(wrapper, '#setupNext')
    await vi.waitFor(() => expect(wrapper.get('#pharmacySettings').text()).toContain('QR Configuration'))
    // [the button pressed, the field focused on the step it leads to]
    for (const [button, field] of [
      ['#setupNext', 'courierUrl'],
      ['#setupBack', 'delimiterSelect'],
      ['#setupBack', 'softwareSelect'],
    ]) {
      ;(wrapper.get(button).element as HTMLElement).focus()
      await click(wrapper, button)
      await vi.waitFor(() => expect(focused()).toBe(field))
    }
    wrapper.unmount()
  })
})
