import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { AppSettings } from '../../settings/app-settings'
import * as m from '../../settings/model'
import { installFakeShell, type FakeShell, type HttpAnswer } from '../../shell/testing/fake-shell'
import { recordToasts } from '../../shell/testing/toasts'
import Select from '../../components/Select.vue'
import LocationDefaultSettings from './LocationDefaultSettings.vue'
import { deliveryHistoryError, refreshRateError } from './location-defaults'

let shell: FakeShell | undefined

afterEach(() => {
  shell?.uninstall()
  vi.restoreAllMocks()
  document.body.innerHTML = ''
})

describe('live messages', () => {
  it.each([
    [undefined, undefined],
    [0.05, 'Must be at least 0.1 hours'],
    [0.1, undefined],
    [24, undefined],
    ['', 'Must be at least 0.1 hours'],
  ])('refresh rate %j: %j', (value, message) => expect(refreshRateError(value)).toBe(message))

  it.each([
    [undefined, undefined],
    [2.5, 'Must be a whole number'],
    ['', 'Must be a whole number'],
    [0, 'Must be at least 1 day'],
    [31, 'Cannot exceed 30 days'],
    [1, undefined],
    [30, undefined],
  ])('delivery history %j: %j', (value, message) => expect(deliveryHistoryError(value)).toBe(message))
})

const level = (ID: number, ServiceLevel: string) => ({ ID, Name: ServiceLevel, ServiceLevel })

async function mountBlock(answer: HttpAnswer, defaults: Partial<m.StoredLocationDefaults> = {}, errors = {}) {
  shell = installFakeShell({ http: () => answer })
  AppSettings.setCurrent({ ...m.defaultSettings(), courier: { apiUrl: 'https://courier.localhost', apiKey: 'K' } })
  const settings = { ...m.defaultLocationDefaults(), ...defaults }
  const wrapper = mount(LocationDefaultSettings, {
    props: { locationDefaultSettings: settings, errors },
    attachTo: document.body,
  })
  await flushPromises()
  return { wrapper, settings }
}

async function listed(wrapper: Awaited<ReturnType<typeof mountBlock>>['wrapper']) {
  await wrapper.get('#defaultPriceLevel').trigger('pointerdown', { button: 0, pointerType: 'mouse' })
  await flushPromises()
  return [...document.querySelectorAll('[role="option"]')].map((o) => [
    o.textContent?.trim(),
    o.hasAttribute('data-disabled'),
  ])
}

// Opening the kit's select mounts its popper, which is slow on a busy machine.
describe('price levels', { timeout: 20_000 }, () => {
  it('lists the levels by ID and preselects the courier’s first one when none is chosen', async () => {
    const body = JSON.stringify([level(12, 'Same Day'), level(3, 'Economy'), level(7, 'Rush'), level(1, 'Pickup')])
    const { wrapper, settings } = await mountBlock({ status: 200, body })
    expect(shell!.httpRequests.map((r) => r.url)).toEqual(['https://courier.localhost/api/PriceSets'])
    expect(settings).toMatchObject({ defaultPriceLevelId: '12', defaultPriceLevelString: 'Same Day' })
    expect(wrapper.get('#defaultPriceLevel').text()).toBe('Same Day')
    expect(await listed(wrapper)).toEqual([
      ['--- Price Level ---', true],
      ['Economy', false],
      ['Rush', false],
      ['Same Day', false],
    ])
    await wrapper.findComponent(Select).vm.$emit('update:modelValue', '7')
    expect(settings).toMatchObject({ defaultPriceLevelId: '7', defaultPriceLevelString: 'Rush' })
    wrapper.unmount()
  })

  // The courier client orders the levels; the block takes the first of its answer.
  it('preselects a next-day level the courier puts first', async () => {
    const levels = [level(4, 'Standard'), level(9, 'Next Day 10AM')]
    const { settings } = await mountBlock({ status: 200, body: JSON.stringify(levels) })
    expect([settings.defaultPriceLevelId, settings.defaultPriceLevelString]).toEqual(['9', 'Next Day 10AM'])
  })

  it('a courier that refuses says so once, logs why, and leaves the choice as it was', async () => {
    const toasts = recordToasts()
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {})
    const { wrapper, settings } = await mountBlock(
      { status: 401, body: '{"Message":"Bad key"}' },
      { defaultPriceLevelId: '5' },
    )
    expect(toasts()).toEqual([['error', 'Service levels could not be retrieved. Please try again']])
    expect(logged).toHaveBeenCalledWith(expect.any(String), {
      status: 'error',
      error: { status: 401, message: 'Bad key' },
    })
    expect(settings.defaultPriceLevelId).toBe('5')
    expect(await listed(wrapper)).toEqual([['--- Price Level ---', true]])
    wrapper.unmount()
  })
})

it('shows the check’s messages below the live ones', async () => {
  const { wrapper } = await mountBlock(
    { status: 200, body: '[]' },
    { refreshRate: 0.05 },
    {
      refreshRate: 'Refresh rate must be at least 0.1 hours',
      defaultPriceLevelId: 'Pick one',
    },
  )
  const lines = (id: string) => wrapper.get(`#${id}`).element.parentElement!.querySelectorAll('[role="alert"]')
  expect([...lines('refreshRate')].map((p) => p.textContent)).toEqual([
    'Must be at least 0.1 hours',
    'Refresh rate must be at least 0.1 hours',
  ])
  await wrapper.get('#deliveryHistory').setValue('')
  expect([...lines('deliveryHistory')].map((p) => p.textContent)).toEqual(['Must be a whole number'])
  expect(wrapper.text()).toContain('Pick one')
})
