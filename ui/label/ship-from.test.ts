import { afterEach, describe, expect, it } from 'vitest'
import { AppSettings } from '../settings/app-settings'
import { defaultSettings, type StoredLocation } from '../settings/model'
import { shipFromLocation } from './ship-from'
import { fromMainStreet, mainStreet } from './testing/main-street'

afterEach(() => AppSettings.resetCurrent())

describe('shipFromLocation', () => {
  it.each<[string, StoredLocation, object]>([
    ['a whole location; the suite is not on the label', mainStreet, fromMainStreet],
    ['no company', { ...mainStreet, company: undefined }, { ...fromMainStreet, company: '' }],
    ['no suite', { ...mainStreet, suite: undefined }, fromMainStreet],
  ])('%s', (_, location, shipFrom) => {
    AppSettings.setCurrent({ ...defaultSettings(), location })
    expect(shipFromLocation()).toEqual(shipFrom)
  })

  it('reads the location as it is at the moment of the call', () => {
    AppSettings.setCurrent({ ...defaultSettings(), location: { ...mainStreet } })
    AppSettings.current.location.contact = 'Bo Diaz'
    expect(shipFromLocation().name).toBe('Bo Diaz')
  })
})
