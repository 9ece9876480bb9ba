import { describe, expect, it } from 'vitest'
import type { OldSettings } from '../../shell/command-records'
import { legacySettingsOf, legacySoftwareName, legacyTraySettingsOf } from './legacy-mapping'
import {
  desktop,
  desktopCases,
  qrFields,
  sqlDb,
  trayCases,
  tray,
  unknownTrayTypes,
  unmappableDesktop,
} from './testing/legacy-records'

/** The desktop record's settings; its system is named by the record itself. */
function mapped(record: OldSettings) {
  const system = legacySoftwareName(record)
  if (system === 'Unknown') throw new Error('the record names no known system')
  return legacySettingsOf(system, record)
}

describe('the desktop record', () => {
  it.each(desktopCases)('%s', (_, record, pharmacy) => {
    expect(mapped(record).pharmacy).toEqual(pharmacy)
  })

  it('maps the courier, location, printer and default service, dropping what is not carried over', () => {
    const { pharmacy: _, ...rest } = mapped(desktop(1, { db: sqlDb, priceLevelDefault: { default: 'next-day' } }))
    expect(rest).toEqual({
      courier: { apiUrl: 'https://courier.legacy.test', apiKey: '' },
      location: {
        company: 'Main St Rx',
        address1: '1 Main St',
        suite: '4',
        city: 'Springfield',
        state: 'IL',
        zipCode: '62701',
        contact: 'Ann',
        phoneNumber: '555-0100',
      },
      printer: { selectedPrinter: 'Zebra', includeDescription: true, includeSpecialInstructions: false },
      defaults: { defaultService: 'next-day' },
    })
  })

  it.each([
    ['a default service of null', { default: null }, { defaultService: '' }],
    ['no default service section', null, undefined],
  ])('%s', (_, priceLevelDefault, defaults) => {
    const settings = mapped(
      desktop(5, { priceLevelDefault, pioneerApiSettings: { apiUrl: '', apiUser: '', verboseLogging: false } }),
    )
    expect(settings.defaults).toEqual(defaults)
    expect('defaults' in settings).toBe(defaults !== undefined)
  })

  it("a port and an instance that the predecessor left empty fail the wizard's check instead of vanishing", () => {
    const settings = mapped(desktop(1, { db: { ...sqlDb, port: '', instance: undefined as never } }))
    const db = (settings.pharmacy.settings as { database: { port: number; instance: string } }).database
    expect(db.port).toBeNaN()
    expect(db.instance).toBe('')
  })

  it('an empty CustomQR position is left out', () => {
    expect('emailPosition' in mapped(desktop(3, { qr: { default: qrFields } })).pharmacy.settings).toBe(false)
  })

  it.each(unmappableDesktop)('%s fails', (_, record, message) => {
    expect(() => mapped(record)).toThrow(message)
  })

  it.each([0, 7])('software code %i is "Unknown"', (code) => {
    expect(legacySoftwareName(desktop(code))).toBe('Unknown')
  })
})

describe('the tray record', () => {
  // The tray's own token is not the courier key: the key is left for the credential.
  it.each(trayCases)('%s', (_, record, expected) => {
    expect(legacyTraySettingsOf(record)).toEqual({
      ...expected,
      courier: { apiUrl: 'https://courier.tray.test', apiKey: '' },
    })
  })

  it.each(unknownTrayTypes)('softwareType %j fails', (softwareType) => {
    expect(() => legacyTraySettingsOf(tray(softwareType))).toThrow('Invalid Pharmacy to try to import.')
  })
})
