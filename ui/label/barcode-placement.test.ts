import { describe, expect, it } from 'vitest'
import { defaultDotsPerInch, placeBarcode, quietModules } from './barcode-placement'

const room = { x: 12.5, width: 263, height: 104 }

describe('placeBarcode', () => {
  // modules wide (11 per character + 35), modules high (bars, text below)
  const symbols = [
    ['3 characters, held by the height', 68, 44],
    ['11 characters', 156, 44],
    ['20 characters', 255, 44],
    ['30 characters', 365, 44],
  ] as const
  it.each([203, 300, 600].flatMap((dpi) => symbols.map(([name, wide, high]) => [dpi, name, wide, high] as const)))(
    '%i dpi, %s: the widest whole-dot module with ten modules clear on each side, centred',
    (dpi, _name, modules, high) => {
      const dot = 72 / dpi
      const dots = (pt: number) => pt / dot
      const { module, x } = placeBarcode(modules, high, room, dpi)
      expect(dots(module)).toBeCloseTo(Math.round(dots(module)), 9)
      expect(dots(x)).toBeCloseTo(Math.round(dots(x)), 9)
      expect(module).toBeGreaterThanOrEqual(dot)
      const wider = module + dot
      expect((modules + 2 * quietModules) * wider > room.width || high * wider > room.height).toBe(true)
      expect(x - room.x).toBeGreaterThanOrEqual(quietModules * module - 1e-9)
      expect(room.x + room.width - (x + modules * module)).toBeGreaterThanOrEqual(quietModules * module - 1e-9)
      expect(Math.abs(x + (modules * module) / 2 - (room.x + room.width / 2))).toBeLessThanOrEqual(dot / 2 + 1e-9)
      expect(high * module).toBeLessThanOrEqual(room.height)
    },
  )

  it('lays the bars on 203 dpi dots where the printer is not known', () => {
    expect(placeBarcode(365, 44, room)).toEqual(placeBarcode(365, 44, room, defaultDotsPerInch))
    expect(defaultDotsPerInch).toBe(203)
  })

  it('keeps the quiet zone with modules thinner than a dot when a dot is too wide', () => {
    const { module, x } = placeBarcode(800, 44, room)
    expect(module).toBeLessThan(72 / defaultDotsPerInch)
    expect(x - room.x).toBeGreaterThanOrEqual(quietModules * module - 1e-9)
  })
})
