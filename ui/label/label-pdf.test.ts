// @vitest-environment node
/// <reference types="node" />
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { describe, expect, it, vi } from 'vitest'
import { renderCode128 } from './barcode-image'
import { code128Scale } from './code128'
import type { LabelData, LabelOptions } from './label-data'
import { generateLabelPdf, logoPath } from './label-pdf'
import { labelPage as page } from './label-on-paper'
import { sampleLabel } from './sample-label'
import { encodeGreyPng } from './png'
import {
  decodeBarcodes,
  extractText,
  greyImages,
  readPdf,
  renderPng,
  textsOf,
  wordBoxes,
  type PdfPage,
} from './testing/pdf-reader'

// Real PDFs are written, parsed, rendered and scanned: slow on a busy machine.
const slow = 30_000

const logo = new Uint8Array(readFileSync(join(import.meta.dirname, '../public/images/print_logo_stacked.png')))
const fontFolder = join(import.meta.dirname, '../node_modules/dejavu-fonts-ttf/ttf')
const unicodeFont = async (style: 'normal' | 'bold') =>
  new Uint8Array(readFileSync(join(fontFolder, style === 'bold' ? 'DejaVuSans-Bold.ttf' : 'DejaVuSans.ttf')))
const withLogo = { loadLogo: async () => logo, loadUnicodeFont: unicodeFont }
const both: LabelOptions = { includeDescription: true, includeSpecialInstructions: true }

// The sample label of the test print, with a pharmacy behind it.
const testLabel = (): LabelData =>
  sampleLabel({
    name: 'Ann Lee',
    company: 'Main Street Pharmacy',
    address: '100 Main St',
    city: 'Arlington',
    state: 'va',
    zipCode: '22201',
    phone: '(703) 555-0100 ext',
  })

const label = (change: (d: LabelData) => void = () => {}) => {
  const data = testLabel()
  change(data)
  return data
}

async function layout(data: LabelData, options: LabelOptions = both) {
  const pdf = await generateLabelPdf(data, options, withLogo)
  return { pdf, page: await readPdf(pdf) }
}

/** The one text drawn as `text`; fails when it is missing or drawn twice. */
function only(p: PdfPage, text: string) {
  const found = textsOf(p, text)
  expect(found, `"${text}" on the label`).toHaveLength(1)
  return found[0]!
}

// Helvetica-Bold advance widths (1/1000 of the size) from the font's published metrics,
// for the characters of the band texts below.
const boldWidths: Record<string, number> = {
  ' ': 278,
  '*': 389,
  '-': 333,
  A: 722,
  C: 722,
  D: 722,
  E: 667,
  F: 611,
  G: 778,
  I: 278,
  K: 722,
  L: 611,
  M: 833,
  O: 778,
  P: 667,
  R: 722,
  S: 667,
  T: 611,
  Y: 667,
}
const boldWidth = (text: string, size: number) =>
  (Array.from(text).reduce((w, c) => w + boldWidths[c]!, 0) * size) / 1000

// For a look by eye: the build's artifacts folder, beside the end-to-end screenshots.
function saveLook(name: string, png: Uint8Array) {
  const folder = process.env.ARTIFACTS ?? join(import.meta.dirname, '../../build/e2e-artifacts')
  mkdirSync(folder, { recursive: true })
  writeFileSync(join(folder, name), png)
}

/**
 * What a scanner reads on the whole label as a 203 and a 300 dpi printer prints it.
 * The frame stays in the picture: a crop inside it would hide a missing quiet zone.
 */
const scanned = (pdf: Uint8Array) => [203, 300].map((dpi) => decodeBarcodes(renderPng(pdf, dpi)))
const scansAs = (text: string) => [[`CODE-128:${text}`], [`CODE-128:${text}`]]

describe('generateLabelPdf', { timeout: slow }, () => {
  it('lays out the sample label on one 4 x 6 inch page, font by font and baseline by baseline', async () => {
    const { pdf, page: p } = await layout(testLabel())
    expect([p.pages, p.width, p.height]).toEqual([1, page.width, page.height])
    expect(new Set(p.texts.map((t) => t.font))).toEqual(new Set(['Helvetica', 'Helvetica-Bold']))

    const at = (text: string) => {
      const t = only(p, text)
      return [t.font, t.size, Math.round(t.x * 100) / 100, Math.round(t.baseline * 100) / 100]
    }
    expect(at('MAIN STREET PHARMACY')).toEqual(['Helvetica', 7, 18, 33])
    expect(at('100 MAIN ST')).toEqual(['Helvetica', 7, 18, 42])
    expect(at('ARLINGTON, VA 22201')).toEqual(['Helvetica', 7, 18, 51])
    expect(at('(703) 555-0100 ext')).toEqual(['Helvetica', 7, 18, 60]) // the phone keeps its case
    // Refrigerated: the ship-to box starts at 116.
    expect(at('SHIP')).toEqual(['Helvetica-Bold', 8, 18, 132])
    expect(at('TO:')).toEqual(['Helvetica-Bold', 8, 18, 142])
    const [name, company] = textsOf(p, 'DO NOT SHIP').filter((t) => t.x === 52)
    expect([name!.font, name!.size, name!.baseline]).toEqual(['Helvetica-Bold', 12, 132])
    expect([company!.font, company!.size, company!.baseline]).toEqual(['Helvetica', 11, 146])
    expect(at('12345 TEST BOULEVARD APARTMENT 6')).toEqual(['Helvetica', 11, 52, 159])
    expect(at('BLDG 78')).toEqual(['Helvetica', 11, 52, 171.65])
    expect(at('ARLINGTON, VA 90210')).toEqual(['Helvetica-Bold', 12, 52, 185])
    expect(at('555-555-5555')).toEqual(['Helvetica', 11, 52, 199])
    // A ship-to box of exactly 100 puts the barcode box at 216 and the notes box at 336.
    expect(at('LABEL NOTES:')).toEqual(['Helvetica-Bold', 8, 18, 346])
    expect(at('Test description')).toEqual(['Helvetica', 8, 18, 356])
    expect(
      textsOf(p, 'DO NOT SHIP')
        .filter((t) => t.x === 18)
        .map((t) => t.baseline),
    ).toEqual([365.2, 374.4])
    expect(at('SIGNATURE REQUIRED: YES')).toEqual(['Helvetica-Bold', 8, 18, 410])
    expect(scanned(pdf)).toEqual(scansAs('A0000000000'))
    saveLook('label-layout.png', renderPng(pdf, 203))
  })

  it('centres the band texts on the content width', async () => {
    const { page: p } = await layout(label((d) => (d.serviceType = 'Same Day')))
    const service = only(p, 'SAME DAY')
    expect([service.font, service.size, service.baseline]).toEqual(['Helvetica-Bold', 14, 89])
    // The writer's own width tables are rounded to 10 units, hence the tolerance.
    expect(Math.abs(service.x - (12 + (264 - boldWidth('SAME DAY', 14)) / 2))).toBeLessThan(1.5)
    const cold = only(p, '*** REFRIGERATED - KEEP COLD ***')
    expect([cold.font, cold.size, cold.baseline]).toEqual(['Helvetica-Bold', 10, 110])
    expect(Math.abs(cold.x - (12 + (264 - boldWidth(cold.text, 10)) / 2))).toBeLessThan(1.5)
  })

  it('moves everything below the bands up 20 points without the refrigeration band', async () => {
    const { pdf, page: p } = await layout(label((d) => (d.refrigerated = false)))
    expect(textsOf(p, '*** REFRIGERATED - KEEP COLD ***')).toEqual([])
    expect(only(p, 'SHIP').baseline).toBe(112)
    expect(only(p, 'LABEL NOTES:').baseline).toBe(326)
    expect(only(p, 'SIGNATURE REQUIRED: YES').baseline).toBe(410)
    expect(scanned(pdf)).toEqual(scansAs('A0000000000'))
  })

  it.each([
    ['both options on', both, ['Test description', 'DO NOT SHIP', 'DO NOT SHIP'], true],
    ['description only', { includeDescription: true }, ['Test description'], true],
    ['special instructions only', { includeSpecialInstructions: true }, ['DO NOT SHIP', 'DO NOT SHIP'], true],
    ['both options off', {}, [], false],
  ])('notes with %s', async (_name, options, notes, heading) => {
    const { page: p } = await layout(testLabel(), options)
    expect(p.texts.filter((t) => t.x === 18 && t.size === 8 && t.font === 'Helvetica').map((t) => t.text)).toEqual(
      notes,
    )
    expect(textsOf(p, 'LABEL NOTES:')).toHaveLength(heading ? 1 : 0)
  })

  it('shows neither heading nor notice when there is nothing to note', async () => {
    const { page: p } = await layout(
      label((d) => ((d.description = ''), (d.specialInstructions = ''), (d.signatureRequired = false))),
    )
    expect(p.texts.filter((t) => (t.baseline ?? 0) > 336).map((t) => t.text)).toEqual([])
  })

  it.each([
    // notes box 104 (no band), 84 (band); the signature notice takes 16
    ['no band, no signature', false, false, 8],
    ['no band, signature', false, true, 6],
    ['band, no signature', true, false, 6],
    ['band, signature', true, true, 4],
  ])(
    'keeps as many note lines as the box holds, the last cut with "…": %s',
    async (_name, refrigerated, signatureRequired, lines) => {
      const data = label((d) => {
        d.refrigerated = refrigerated
        d.signatureRequired = signatureRequired
        d.description = Array.from({ length: 12 }, (_, i) => `note ${i + 1}`).join('\n')
      })
      const { page: p } = await layout(data, { includeDescription: true })
      expect(p.texts.filter((t) => t.text.startsWith('note ')).map((t) => t.text)).toEqual(
        Array.from({ length: lines }, (_, i) => `note ${i + 1}${i === lines - 1 ? '…' : ''}`),
      )
    },
  )

  it('grows the ship-to box with wrapped lines and leaves out an empty company', async () => {
    const longName = 'Maximiliana Konstantinou Henderson'
    const longCompany = 'Northern Virginia Regional Community Health Services'
    const { pdf, page: p } = await layout(
      label((d) => {
        d.refrigerated = false
        d.shipTo.name = longName
        d.shipTo.company = longCompany
        d.shipTo.address = '1 Elm St'
      }),
    )
    const names = p.texts.filter((t) => t.x === 52 && t.font === 'Helvetica-Bold' && t.size === 12)
    const rounded = (texts: Array<{ baseline: number }>) => texts.map((t) => Math.round(t.baseline * 100) / 100)
    expect(rounded(names)).toEqual([112, 125.8, 179]) // two name lines, then the city
    const companies = p.texts.filter((t) => t.x === 52 && t.font === 'Helvetica' && t.text !== '1 ELM ST')
    expect(rounded(companies).slice(0, 2)).toEqual([140, 152.65])
    // 16 + 14·2 + 13·2 + 13 + 14 + 13 + 4 = 114 points: the boxes below move down 14.
    expect(only(p, 'LABEL NOTES:').baseline).toBe(96 + 114 + 120 + 10)
    expect(scanned(pdf)).toEqual(scansAs('A0000000000'))

    const { page: noCompany } = await layout(label((d) => ((d.refrigerated = false), (d.shipTo.company = ''))))
    expect(noCompany.texts.filter((t) => t.x === 52).map((t) => Math.round(t.baseline * 100) / 100)).toEqual([
      112, 126, 138.65, 152, 166,
    ])
    expect(only(noCompany, 'LABEL NOTES:').baseline).toBe(326)
  })

  it('never lets long texts push the barcode or the notice off the page', async () => {
    const long = Array.from({ length: 60 }, (_, i) => `Word${i}`).join(' ')
    const { pdf, page: p } = await layout(
      label((d) => {
        d.shipTo.name = long
        d.shipTo.company = long
        d.shipTo.address = `${long} ${'X'.repeat(400)}`
        d.description = long
      }),
    )
    expect(p.pages).toBe(1)
    // The ship-to box stops where the barcode box and the signature line still fit.
    const barcodeTop = 420 - 16 - 120
    expect(scanned(pdf)).toEqual(scansAs('A0000000000'))
    expect(only(p, 'SIGNATURE REQUIRED: YES').baseline).toBe(410)
    expect(p.texts.filter((t) => t.x === 52).every((t) => t.baseline <= barcodeTop - 4)).toBe(true)
    expect(textsOf(p, 'LABEL NOTES:')).toEqual([]) // no room for a note line: no heading either
  })

  // Before, widths came kerned from rounded tables while the text was drawn unkerned by
  // the font's real widths, so lines ran past their box and the band text sat off
  // centre; the old checks compared against the same measure and could not see it.
  it.each([
    [
      'long words everywhere',
      (d: LabelData) => {
        d.serviceType = 'Same Day Before Noon With Signature And Photo On Delivery'
        d.shipFrom.company = 'Wolfeschlegelsteinhausenbergerdorff Apotheke und Sanitaetshaus'
        d.shipFrom.address = '1234567890 Massachusetts Avenue Northwest Suite 4500'
        d.shipTo.name = 'Maximiliana Wolfeschlegelsteinhausenbergerdorff-Konstantinopoulou'
        d.shipTo.company = 'Pneumonoultramicroscopicsilicovolcanoconiosis Research Laboratories'
        d.shipTo.address = '98765 WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW Boulevard Apartment 1234 Building 56'
        d.shipTo.phone = '+1 (555) 555-0100 extension 4455 after 5 pm ask for the front desk'
        d.description = 'Keep upright. MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM'
      },
    ],
    ['a band text with kerning pairs', (d: LabelData) => (d.serviceType = 'Same Day')],
  ])('keeps every word inside the frame and the band text centred: %s', async (_name, change) => {
    const { pdf } = await layout(label(change))
    const words = wordBoxes(pdf)
    const outside = words.filter((w) => w.xMin < 12.5 || w.xMax > 275.5 || w.yMin < 12 || w.yMax > 420)
    expect(outside).toEqual([])
    // The ship-from lines stop before the logo.
    expect(words.filter((w) => w.yMax < 72 && w.xMax > 220)).toEqual([])
    const band = words.filter((w) => w.yMin > 72 && w.yMax < 96)
    const centre = (Math.min(...band.map((w) => w.xMin)) + Math.max(...band.map((w) => w.xMax))) / 2
    expect(Math.abs(centre - 144)).toBeLessThan(0.5)
  })

  it('cuts the texts that do not fit with "…" and still prints the city, ZIP and phone', async () => {
    const address = Array.from({ length: 30 }, (_, i) => `Street${String(i).padStart(3, '0')}`).join(' ')
    expect(address).toHaveLength(299)
    const { pdf, page: p } = await layout(
      label((d) => {
        d.serviceType = 'Same Day Before Noon With Signature And Photo On Delivery'
        d.shipFrom.company = 'Wolfeschlegelsteinhausenbergerdorff Apotheke und Sanitaetshaus'
        d.shipTo.address = `${address}X`
      }),
    )
    const lines = extractText(pdf).split('\n')
    const addressLines = lines.filter((l) => l.startsWith('STREET'))
    expect(addressLines.at(-1)).toMatch(/…$/)
    expect(addressLines.join(' ')).not.toContain('STREET029')
    expect(lines).toContain('ARLINGTON, VA 90210')
    expect(lines).toContain('555-555-5555')
    expect(lines.find((l) => l.startsWith('SAME DAY'))).toMatch(/^SAME DAY BEFORE NOON.*…$/)
    expect(lines.find((l) => l.startsWith('WOLFE'))).toMatch(/…$/)
    expect(scanned(pdf)).toEqual(scansAs('A0000000000'))
    expect(only(p, 'SIGNATURE REQUIRED: YES').baseline).toBe(410)
  })

  it.each([
    [
      'Vietnamese',
      'Nguyễn Thị Minh Khai',
      'Số 12 Đường Lê Lợi, Bến Nghé',
      'NGUYỄN THỊ MINH KHAI',
      'SỐ 12 ĐƯỜNG LÊ LỢI, BẾN NGHÉ',
    ],
    ['Hebrew', 'דוד כהן', 'שדרות רוטשילד', 'דוד כהן', 'שדרות רוטשילד'],
    // Zero-width spaces and joiners, a byte-order mark and direction marks print as nothing.
    ['invisible characters', 'Ann\u200b Lee\u200d\ufeff', 'Elm\u00ad St\u200e', 'ANN LEE', 'ELM ST'],
  ])('prints a %s name and address as the same characters', async (_name, name, address, shownName, shownAddress) => {
    const { pdf } = await layout(
      label((d) => {
        d.shipTo.name = name
        d.shipTo.address = address
      }),
    )
    const lines = extractText(pdf).split('\n')
    expect(lines).toContain(shownName)
    expect(lines).toContain(shownAddress)
  })

  it('draws a character no font here has as a visible replacement, never as another character', async () => {
    const { pdf, page: p } = await layout(label((d) => (d.shipTo.name = 'Zoë 😀 Lee')))
    expect(extractText(pdf).split('\n')).toContain('ZOË \ufffd LEE')
    expect(new Set(p.texts.map((t) => t.font))).toEqual(new Set(['Helvetica', 'Helvetica-Bold', 'DejaVuSans']))
  })

  it('draws every character of the standard encoding with Helvetica itself, fetching no font', async () => {
    const characters = Array.from({ length: 224 }, (_, i) => String.fromCharCode(i + 32))
      .concat(Array.from('€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ'))
      .filter((c) => c !== '\x7f' && !/[\x80-\x9f\xa0\xad]/.test(c))
    const text = Array.from({ length: Math.ceil(characters.length / 30) }, (_, i) =>
      characters.slice(i * 30, i * 30 + 30).join(''),
    ).join('\n')
    const data = label((d) => {
      d.refrigerated = false
      d.signatureRequired = false
      d.description = text
      d.specialInstructions = ''
    })
    const pdf = await generateLabelPdf(data, both, {
      loadLogo: async () => logo,
      loadUnicodeFont: () => Promise.reject(new Error('no font is needed')),
    })
    const shown = extractText(pdf).replace(/\s/g, '')
    expect(shown).toContain(text.replace(/\s/g, ''))
  })

  // Before, the bars came within six modules of the box's frame line, which a scanner
  // takes for one more bar; the old check cropped inside the frame and never saw it.
  it.each([['A7Q'], ['A0000000000'], ['QB20261216000000042X'], ['1ZX9Y8W7V6U5T4S3R2Q1P0N9M8L7K6']])(
    'a tracking number of %s scans on the whole label at 203 and 300 dpi',
    async (trackingNumber) => {
      const { pdf } = await layout(label((d) => (d.trackingNumber = trackingNumber)))
      expect(scanned(pdf)).toEqual(scansAs(trackingNumber))
    },
  )

  it.each([
    ['the logo cannot be read', async () => Promise.reject(new Error('404'))],
    ['the logo is not a PNG', async () => new TextEncoder().encode('<html>not found</html>')],
  ])('draws the fallback word when %s', async (_name, loadLogo) => {
    const p = await readPdf(await generateLabelPdf(testLabel(), both, { loadLogo }))
    const word = only(p, 'QUENBROOK')
    expect([word.font, word.size, word.x, word.baseline]).toEqual(['Helvetica-Bold', 20, 18, 30])
    expect(textsOf((await layout(testLabel())).page, 'QUENBROOK')).toEqual([])
  })

  it('draws on each label the logo it is handed, value for value, after the same logo or another', async () => {
    const grey = (step: number) => Uint8Array.from({ length: 12 }, (_, i) => i * step)
    for (const values of [grey(20), grey(20), grey(7), grey(20)]) {
      const loadLogo = async () => encodeGreyPng(4, 3, values)
      const pdf = await generateLabelPdf(testLabel(), both, { loadLogo, loadUnicodeFont: unicodeFont })
      expect(greyImages(pdf)).toEqual([{ width: 4, height: 3, grey: values }])
    }
  })

  it('fetches the logo once for many labels, and again after a fetch that failed', async () => {
    const answers = [new Response(null, { status: 404 }), new Response(logo), new Response(logo)]
    const fetched = vi.fn(async () => answers.shift()!)
    vi.stubGlobal('fetch', fetched)
    try {
      const words = async () =>
        textsOf(await readPdf(await generateLabelPdf(testLabel(), both, { loadUnicodeFont: unicodeFont })), 'QUENBROOK')
      expect(await words()).toHaveLength(1)
      for (let i = 0; i < 3; i++) expect(await words()).toEqual([])
      expect(fetched).toHaveBeenCalledTimes(2)
      expect(fetched).toHaveBeenCalledWith(logoPath)
    } finally {
      vi.unstubAllGlobals()
    }
  })

  it.each([
    ['empty', '', /tracking number is empty/],
    ['accented', 'AB\u00e9C', /the character "é" is not allowed/],
    ['outside Latin-1', 'A\u65e5', /the character "日" is not allowed/],
  ])('refuses a tracking number that is %s, making no PDF', async (_name, trackingNumber, message) => {
    await expect(
      generateLabelPdf(
        label((d) => (d.trackingNumber = trackingNumber)),
        both,
        withLogo,
      ),
    ).rejects.toThrow(message)
    await expect(renderCode128(trackingNumber, 238, 12)).rejects.toThrow(message)
  })
})

describe('renderCode128', { timeout: slow }, () => {
  it.each([
    [1, 5],
    [3, 5],
    [4, 4],
    [5, 3],
    [7, 3],
    [8, 2],
    [11, 2],
    [40, 2],
  ])('a text of %i characters gets %i pixels per module', (length, scale) => {
    expect(code128Scale('A'.repeat(length), 238)).toBe(scale)
  })

  it.each([
    ['A0000000000', 224, 2],
    ['ABC', 340, 5],
  ])('%s: a PNG that a scanner reads back, %i pixels wide', async (text, width, scale) => {
    const url = await renderCode128(text, 238, 12)
    expect(url.startsWith('data:image/png;base64,')).toBe(true)
    const png = Uint8Array.from(atob(url.slice(url.indexOf(',') + 1)), (c) => c.charCodeAt(0))
    const view = new DataView(png.buffer)
    expect(view.getUint32(16)).toBe(width)
    // bars of 34 pixels and the text's baseline 8 below them, then its descent
    expect(view.getUint32(20)).toBeGreaterThan((34 + 8) * scale)
    expect(view.getUint32(20)).toBeLessThanOrEqual((34 + 8 + 2) * scale)
    expect(decodeBarcodes(png)).toEqual([`CODE-128:${text}`])
  })
})
