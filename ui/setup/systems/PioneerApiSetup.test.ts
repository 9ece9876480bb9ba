import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import * as m from '../../settings/model'
import { fakeVendorKey, installFakeShell, type FakeShell } from '../../shell/testing/fake-shell'
import PioneerApiSetup from './PioneerApiSetup.vue'

let shell: FakeShell | undefined

afterEach(() => {
  shell?.uninstall()
  document.body.innerHTML = ''
})

function mountPage(apiUrl: string, answer: () => unknown = () => 'true') {
  shell = installFakeShell({ commands: { test_pioneer_connection: answer } })
  const settings = { ...m.defaultPioneerApiSettings(), apiUrl, sharedKey: 'shared-1' }
  const wrapper = mount(PioneerApiSetup, { props: { settings } })
  const test = async () => {
    await wrapper.get('#pioneerTest').trigger('click')
    await flushPromises()
    return wrapper.find('#pioneerTestStatus').text()
  }
  return { wrapper, settings, test }
}

const sent = () => shell!.commandsCalled('test_pioneer_connection').map((c) => c.args)

describe('PioneerRx connection test', () => {
  // First in the file: the page's vendor key is still unasked, as after a page load.
  it('shows a request that could not be made, shortens the address anyway, and asks for the vendor key once', async () => {
    const { settings, test } = mountPage('https://rx.example.com/portal', () => {
      throw 'Could not resolve host: rx.example.com'
    })
    expect(await test()).toBe('Could not resolve host: rx.example.com')
    expect(settings.apiUrl).toBe('https://rx.example.com')
    await test()
    expect(shell!.commandsCalled('get_pioneer_vendor_key')).toHaveLength(1)
    expect(sent()).toHaveLength(2)
  })

  it.each([
    ['https://rx.example.com/api/enterprise?x=1#top', 'https://rx.example.com'],
    ['  https://rx.example.com/  ', 'https://rx.example.com'],
    ['HTTPS://RX.Example.COM:443/path', 'https://rx.example.com'],
    ['https://rx.example.com:8443/a', 'https://rx.example.com:8443'],
    ['https://user:pw@rx.example.com/', 'https://rx.example.com'],
  ])('%j is tested and kept as %j', async (typed, origin) => {
    const { settings, test } = mountPage(typed)
    expect(await test()).toBe('Connection successful')
    expect(settings.apiUrl).toBe(origin)
    expect(sent()).toEqual([{ apiKey: 'shared-1', privateKey: fakeVendorKey, baseUrl: origin }])
  })

  it.each([
    ['http://rx.example.com/x', 'Pioneer API URL must use HTTPS'],
    ['rx.example.com', expect.stringMatching(/.+/)],
    ['', expect.stringMatching(/.+/)],
  ])('%j is refused before anything is sent, and stays as typed', async (typed, message) => {
    const { settings, test } = mountPage(typed)
    expect(await test()).toEqual(message)
    expect(settings.apiUrl).toBe(typed)
    expect(sent()).toEqual([])
  })

  it.each([
    ['false', 'false'],
    ['', 'Connection failed'],
    ['TRUE', 'TRUE'],
    ['<b>Denied</b>', '<b>Denied</b>'],
  ])('an answer of %j shows %j in red, as text', async (answer, shown) => {
    const { wrapper, test } = mountPage('https://rx.example.com', () => answer)
    expect(await test()).toBe(shown)
    expect(wrapper.get('#pioneerTestStatus').attributes('role')).toBe('alert')
    expect(wrapper.find('#pioneerTestStatus b').exists()).toBe(false)
  })
})
