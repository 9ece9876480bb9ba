import { describe, expect, it } from 'vitest'
import { placeBarcode, printerDot, quietModules } from './barcode-placement'

const room = { x: 12.5, width: 263, height: 104 }
const dots = (pt: number) => pt / printerDot

describe('placeBarcode', () => {
  it.each([
    // modules wide (11 per character + 35), modules high (bars, text below)
    ['3 characters, held by the height', 68, 44],
    ['11 characters', 156, 44],
    ['20 characters', 255, 44],
    ['30 characters', 365, 44],
  ])('%s: whole printer dots, ten modules clear on each side, centred', (_name, modules, high) => {
    const { module, x } = placeBarcode(modules, high, room)
    expect(dots(module)).toBeCloseTo(Math.round(dots(module)), 9)
    expect(module).toBeGreaterThanOrEqual(printerDot)
    expect(x - room.x).toBeGreaterThanOrEqual(quietModules * module - 1e-9)
    expect(room.x + room.width - (x + modules * module)).toBeGreaterThanOrEqual(quietModules * module - 1e-9)
    expect(Math.abs(x + (modules * module) / 2 - (room.x + room.width / 2))).toBeLessThanOrEqual(printerDot / 2 + 1e-9)
    expect(high * module).toBeLessThanOrEqual(room.height)
  })

  it('keeps the quiet zone with modules thinner than a dot when a dot is too wide', () => {
    const { module, x } = placeBarcode(800, 44, room)
    expect(module).toBeLessThan(printerDot)
    expect(x - room.x).toBeGreaterThanOrEqual(quietModules * module - 1e-9)
  })
})
