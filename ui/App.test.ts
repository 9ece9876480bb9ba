import { flushPromises, mount } from '@vue/test-utils'
import { beforeEach, describe, expect, it, vi } from 'vitest'
import App from './App.vue'
import { createAppRouter } from './router'
import { invoke } from './shell/bridge'

vi.mock('./shell/bridge', () => ({ invoke: vi.fn() }))
const invokeMock = vi.mocked(invoke)

function backend(replies: Record<string, () => Promise<unknown>>) {
  invokeMock.mockImplementation((cmd: string) => replies[cmd]?.() ?? Promise.reject(`unknown command ${cmd}`))
}

async function mountApp() {
  const router = createAppRouter()
  await router.push('/')
  const wrapper = mount(App, { global: { plugins: [router] } })
  await flushPromises()
  return wrapper
}

beforeEach(() => {
  invokeMock.mockReset()
})

describe('App startup', () => {
  it('shows the product name and version read from the backend', async () => {
    backend({
      'plugin:app|name': async () => 'Courier',
      'plugin:app|version': async () => '1.4.2',
    })
    const wrapper = await mountApp()
    expect(wrapper.get('h1#product-name').text()).toBe('Courier')
    expect(wrapper.get('#product-version').text()).toContain('1.4.2')
    expect(wrapper.find('#startup-error').exists()).toBe(false)
  })

  it('shows neither product line nor error while the backend has not answered', async () => {
    invokeMock.mockImplementation(() => new Promise(() => {}))
    const wrapper = await mountApp()
    expect(wrapper.find('#product-name').exists()).toBe(false)
    expect(wrapper.find('#product-version').exists()).toBe(false)
    expect(wrapper.find('#startup-error').exists()).toBe(false)
  })

  it.each([
    ['a text error', 'backend not ready', 'backend not ready'],
    ['an object error', { code: 'io', message: 'config unreadable' }, 'config unreadable'],
    ['an Error', new Error('native bridge unavailable'), 'native bridge unavailable'],
  ])('shows the error line, not a half-filled header, when one call rejects with %s', async (_, error, shown) => {
    backend({
      'plugin:app|name': async () => 'Courier',
      'plugin:app|version': () => Promise.reject(error),
    })
    const wrapper = await mountApp()
    expect(wrapper.get('#startup-error').text()).toContain(shown)
    expect(wrapper.find('#product-name').exists()).toBe(false)
    expect(wrapper.find('#product-version').exists()).toBe(false)
  })
})
