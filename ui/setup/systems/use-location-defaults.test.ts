import { flushPromises } from '@vue/test-utils'
import { afterEach, describe, expect, it, vi } from 'vitest'
import { reactive } from 'vue'
import { defaultLocationDefaults, type StoredLocationDefaults } from '../../settings/model'
import { recordToasts } from '../../shell/testing/toasts'
import type { CourierResult, PriceSet } from '../../courier/courier-types'
import { useLocationDefaults } from './use-location-defaults'

const level = (ID: number, ServiceLevel: string): PriceSet => ({ ID, Name: ServiceLevel, ServiceLevel })

/** The block's logic over a courier that answers `answer` (levels in the courier client's order). */
async function block(answer: CourierResult<PriceSet[]>, chosen: Partial<StoredLocationDefaults> = {}) {
  const settings = reactive({ ...defaultLocationDefaults(), ...chosen })
  const defaults = useLocationDefaults(
    { locationDefaultSettings: settings },
    { courierApi: { getServiceLevels: async () => answer } },
  )
  await flushPromises()
  return { defaults, settings }
}
const levels = (...list: PriceSet[]): CourierResult<PriceSet[]> => ({ status: 'success', data: list })

afterEach(() => vi.restoreAllMocks())

describe('useLocationDefaults', () => {
  it.each([
    [
      'the first level is chosen when none is',
      levels(level(12, 'Same Day'), level(3, 'Economy')),
      {},
      ['12', 'Same Day'],
    ],
    [
      'a chosen level is kept though no longer offered',
      levels(level(4, 'Standard')),
      { defaultPriceLevelId: '2', defaultPriceLevelString: 'Old' },
      ['2', 'Old'],
    ],
    ['nothing is chosen from an empty list', levels(), {}, ['', '']],
  ])('%s', async (_, answer, chosen, [id, name]) => {
    const { settings } = await block(answer, chosen)
    expect([settings.defaultPriceLevelId, settings.defaultPriceLevelString]).toEqual([id, name])
  })

  it('a choice stores the level and its name', async () => {
    const { defaults, settings } = await block(levels(level(12, 'Same Day'), level(7, 'Rush')))
    defaults.choosePriceLevel('7')
    expect(settings).toMatchObject({ defaultPriceLevelId: '7', defaultPriceLevelString: 'Rush' })
  })

  it('a courier that refuses says so once, logs why, and leaves the choice as it was', async () => {
    const toasts = recordToasts()
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {})
    const refusal: CourierResult<PriceSet[]> = { status: 'error', error: { status: 401, message: 'Bad key' } }
    const { defaults, settings } = await block(refusal, { defaultPriceLevelId: '5' })
    expect(toasts()).toEqual([['error', 'Service levels could not be retrieved. Please try again']])
    expect(logged).toHaveBeenCalledWith(expect.any(String), refusal)
    expect([settings.defaultPriceLevelId, defaults.options.value.length]).toEqual(['5', 1])
  })
})
