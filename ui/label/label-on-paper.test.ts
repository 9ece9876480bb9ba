import { describe, expect, it } from 'vitest'
import { placeBarcode, quietModules } from './barcode-placement'
import { dotsPerLabelInch, firstDotOnLabel, scaleOnto, type Paper } from './label-on-paper'

// The barcode's room inside its frame, as the label gives it.
const room = { x: 12.5, width: 263, height: 104 }
const fourBySix = { width: 288, height: 432 }

// Tracking numbers as symbols: modules wide (11 a character and 35), modules high.
const symbols = [
  ['3 characters', 68, 42.2],
  ['11 characters', 156, 42.5],
  ['20 characters', 255, 42.5],
  ['28 characters', 343, 42.5],
  ['30 characters', 365, 42.5],
  ['30 digits', 200, 42.5],
] as const

// The printer's resolution, paper and left margin as the printer list gives them (the
// margin in whole hundredths of a millimetre), the scale at which the print command
// puts the label on that paper, and the margin at which its rasteriser starts the dots.
const dymoMargin = (71 * 72) / 2540
const queues: Array<[string, number | null, Paper | null, number | null, number, number]> = [
  ['a 203 dpi label printer', 203, fourBySix, 0, 1, 0],
  ['a 300 dpi label printer', 300, fourBySix, 0, 1, 0],
  ['a 600 dpi PDF printer', 600, fourBySix, null, 1, 0],
  ['4 x 6 in as its name rounds it', 203, { width: 288.02, height: 431.98 }, 0, 1, 0],
  ['a DYMO with its largest label, 2.25 x 7.5 in', 300, { width: 162, height: 540 }, dymoMargin, 0.5625, 2],
  ['a DYMO at 203 dpi', 203, { width: 162, height: 540 }, dymoMargin, 0.5625, 2],
  ['US Letter, enlarged until the height meets the edge', 300, { width: 612, height: 792 }, 18, 792 / 432, 18],
  ['smaller paper of unknown resolution', null, { width: 144, height: 216 }, null, 0.5, 0],
  ['a printer that names neither', null, null, null, 1, 0],
]

// The dots [first, end) that a rasteriser paints for a bar from dot `a` to dot `b`:
// Ghostscript every dot the bar touches, its edges in 1/256 of a dot; Poppler the
// dots whose centre it covers.
const fixed = (dot: number) => Math.round(dot * 256) / 256
const rasterisers = {
  'every dot touched': (a: number, b: number) => [Math.floor(fixed(a)), Math.ceil(fixed(b))],
  'every centre covered': (a: number, b: number) => [Math.round(a), Math.round(b)],
}

describe('the barcode on the printer paper', () => {
  it.each(
    queues.flatMap(([queue, ...printer]) =>
      symbols.map(([symbol, ...size]) => [queue, symbol, ...printer, ...size] as const),
    ),
  )(
    '%s, %s: the widest module of whole printer dots that keeps the quiet zones in the frame',
    (_queue, _symbol, dpi, paper, leftMargin, scale, rasterMargin, modules, high) => {
      expect(scaleOnto(paper)).toBeCloseTo(scale, 12)
      // Where the print command puts a point of the label, among the dots the printer rasterises.
      const printed = (pt: number) => ((pt * scale - rasterMargin) * (dpi ?? 203)) / 72
      const printer = { dotsPerInch: dpi, paper, leftMargin }
      const { module, x, inset } = placeBarcode(
        modules,
        high,
        room,
        dotsPerLabelInch(printer),
        firstDotOnLabel(printer),
      )
      const dots = printed(module) - printed(0)
      // A module of `n` dots would crowd the quiet zones against the frame or overrun the height.
      const tooWide = (n: number) => {
        const wide = (n * 72) / (scale * (dpi ?? 203))
        return (modules + 2 * quietModules) * wide > room.width || high * wide > room.height
      }
      if (tooWide(1)) {
        expect(dots).toBeLessThan(1)
      } else {
        expect(dots).toBeCloseTo(Math.round(dots), 9)
        expect(tooWide(Math.round(dots) + 1)).toBe(true)
        // Bars of 1 to 4 modules, a few modules in, each on its own whole dots by either rule.
        const first = Math.round(printed(x))
        for (const [name, paint] of Object.entries(rasterisers)) {
          for (const [at, wide] of [
            [0, 1],
            [1, 2],
            [7, 3],
            [modules - 4, 4],
          ] as const) {
            const planned = [first + at * Math.round(dots), first + (at + wide) * Math.round(dots)]
            const bar = paint(printed(x + at * module + inset), printed(x + (at + wide) * module - inset))
            expect(bar, `${name}, ${wide} modules at ${at}`).toEqual(planned)
          }
        }
      }
      expect(x - room.x).toBeGreaterThanOrEqual(quietModules * module - 1e-9)
      expect(room.x + room.width - (x + modules * module)).toBeGreaterThanOrEqual(quietModules * module - 1e-9)
    },
  )

  // 2 dots at 203 dpi (0.25 mm) need 770 dots across for 30 characters, the room is 741.
  it.each([
    ['a 203 dpi label printer', 203, fourBySix, [6, 4, 2, 2, 1, 3]],
    ['a DYMO with its largest label', 300, { width: 162, height: 540 }, [5, 3, 2, 1, 1, 2]],
  ] as const)('%s: the modules in its dots', (_queue, dpi, paper, expected) => {
    const k = dotsPerLabelInch({ dotsPerInch: dpi, paper })
    const got = symbols.map(([, modules, high]) => Math.round((placeBarcode(modules, high, room, k).module * k) / 72))
    expect(got).toEqual(expected)
  })

  it.each([
    ['no resolution', { dotsPerInch: null, paper: fourBySix }, 203],
    ['a resolution of 0', { dotsPerInch: 0, paper: fourBySix }, 203],
    ['no printer at all', undefined, 203],
  ] as const)('a printer with %s is taken for a 203 dpi label printer', (_what, printer, dpi) => {
    expect(dotsPerLabelInch(printer)).toBe(dpi)
  })
})
