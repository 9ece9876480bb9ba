// The 4 x 6 inch shipping label as a one-page PDF: ship-from block with the logo,
// service band, optional refrigeration band, ship-to block, the tracking number's
// barcode and the notes box.
import { jsPDF } from 'jspdf'
import unicodeRegularUrl from 'dejavu-fonts-ttf/ttf/DejaVuSans.ttf?url'
import unicodeBoldUrl from 'dejavu-fonts-ttf/ttf/DejaVuSans-Bold.ttf?url'
import { placeBarcode } from './barcode-placement'
import { code128Symbol, type Code128Symbol } from './code128'
import type { LabelAddress, LabelData, LabelOptions } from './label-data'
import { labelPage } from './label-on-paper'
import { LabelFonts, printable, type Font, type FontStyle, type UnicodeFontLoader } from './label-fonts'
import { cutToWidth, keepLines, wrapText } from './wrap'

export const logoPath = '/images/print_logo_stacked.png'
const left = 12
const contentWidth = 264
const lineFactor = 1.15
const notesBottom = 420
const barcodeBox = 120
const barcodeFit = { width: 238, height: 104 }
const barHeightMm = 12
// Whatever the ship-to block holds, the barcode box and the signature line keep their room.
const leastNotesHeight = 16
// Texts keep this far from the boxes' right edge, and from the logo.
const inset = 6

const font = (style: FontStyle, size: number): Font => ({ style, size })

/** The label's own assets; tests hand in theirs. */
export type LabelAssets = { loadLogo?: () => Promise<Uint8Array>; loadUnicodeFont?: UnicodeFontLoader }

async function fetchAsset(path: string): Promise<Uint8Array> {
  const answer = await fetch(path)
  if (!answer.ok) throw new Error(`${path}: ${answer.status}`)
  return new Uint8Array(await answer.arrayBuffer())
}

// Every label draws the same logo: it is fetched once, and again only after a fetch that failed.
let logoFetched: Promise<Uint8Array> | undefined
function fetchLogo(): Promise<Uint8Array> {
  logoFetched ??= fetchAsset(logoPath).catch((err: unknown) => {
    logoFetched = undefined
    throw err
  })
  return logoFetched
}
const fetchUnicodeFont: UnicodeFontLoader = (style) => fetchAsset(style === 'bold' ? unicodeBoldUrl : unicodeRegularUrl)

class Label {
  readonly doc = new jsPDF({
    unit: 'pt',
    format: [labelPage.width, labelPage.height],
    orientation: 'portrait',
    compress: true,
  })
  readonly fonts = new LabelFonts(this.doc)

  constructor() {
    this.doc.setLineWidth(1)
    this.doc.setDrawColor(0, 0, 0)
  }

  width(text: string, f: Font): number {
    return this.fonts.width(text, f)
  }

  measure(f: Font): (text: string) => number {
    return (t) => this.width(t, f)
  }

  wrap(text: string, limit: number, f: Font): string[] {
    return wrapText(text, limit, this.measure(f))
  }

  /** One line, cut with "…" when it is wider than `limit`. */
  line(text: string, x: number, baseline: number, f: Font, limit: number): void {
    this.text(cutToWidth(text, limit, this.measure(f)), x, baseline, f)
  }

  text(text: string, x: number, baseline: number, f: Font): void {
    this.fonts.draw(text, x, baseline, f)
  }

  /** Lines one below the other, 1.15 times the size apart. */
  lines(lines: string[], x: number, baseline: number, f: Font): void {
    lines.forEach((line, i) => this.text(line, x, baseline + i * lineFactor * f.size, f))
  }

  box(y: number, height: number): void {
    this.doc.rect(left, y, contentWidth, Math.max(0, height), 'S')
  }

  band(y: number, height: number, text: string, baseline: number, f: Font): void {
    this.doc.setFillColor(0, 0, 0)
    this.doc.rect(left, y, contentWidth, height, 'F')
    this.doc.setTextColor(255, 255, 255)
    const shown = cutToWidth(text, contentWidth - 2 * inset, this.measure(f))
    this.text(shown, left + (contentWidth - this.width(shown, f)) / 2, baseline, f)
    this.doc.setTextColor(0, 0, 0)
  }

  bytes(): Uint8Array {
    const bytes = new Uint8Array(this.doc.output('arraybuffer'))
    // The writer names an embedded font's character collection after its encoding;
    // readers know only "Identity". Same length, so the file's offsets stay right.
    const wrong = Array.from('/Ordering (Identity-H)', (c) => c.charCodeAt(0))
    const right = Array.from('/Ordering (Identity)  ', (c) => c.charCodeAt(0))
    for (let at = bytes.indexOf(wrong[0]!); at >= 0; at = bytes.indexOf(wrong[0]!, at + 1)) {
      if (wrong.every((b, i) => bytes[at + i] === b)) bytes.set(right, at)
    }
    return bytes
  }
}

const logo = { x: 220, y: 23, width: 50, height: 38 }

// jsPDF decodes a PNG and deflates its pixels anew for every document, most of a
// label's time; each label is a document of its own, so the logo's image is made once
// and every later label takes a copy of it.
let logoImage: { png: Uint8Array; image: object } | undefined
type PngProcessor = (png: Uint8Array, index: number, ...rest: unknown[]) => object

const sameBytes = (a: Uint8Array, b: Uint8Array) => a.length === b.length && a.every((x, i) => x === b[i])

function addLogo(doc: jsPDF, png: Uint8Array): void {
  // addImage has a PNG made into an image by the document's own processPNG; the copy
  // takes the number the document gives it. The bytes are compared, not the array:
  // a loader may read the file anew for each label.
  const pdf = doc as jsPDF & { processPNG: PngProcessor }
  const make = pdf.processPNG.bind(doc)
  pdf.processPNG = (bytes, index, ...rest) => {
    if (logoImage === undefined || !sameBytes(logoImage.png, bytes))
      logoImage = { png: bytes.slice(), image: make(bytes, index, ...rest) }
    return { ...logoImage.image, index }
  }
  doc.addImage(png, 'PNG', logo.x, logo.y, logo.width, logo.height)
}

async function drawShipFrom(label: Label, from: LabelAddress, assets: LabelAssets): Promise<void> {
  const small = font('normal', 7)
  label.box(12, 60)
  let textRight = left + contentWidth - inset
  try {
    addLogo(label.doc, await (assets.loadLogo ?? fetchLogo)())
    textRight = logo.x - inset
  } catch {
    label.text('QUENBROOK', 18, 30, font('bold', 20))
  }
  const lines = [from.company, from.address, `${from.city}, ${from.state} ${from.zipCode}`, from.phone]
  lines.forEach((line, i) => label.line(line, 18, 33 + 9 * i, small, textRight - 18))
}

const shipToFonts = {
  name: font('bold', 12),
  company: font('normal', 11),
  address: font('normal', 11),
  city: font('bold', 12),
  phone: font('normal', 11),
}
const shipToLimit = 218
// How far each kind of line moves the next one down.
const shipToAdvance = { name: 14, company: 13, address: 13, city: 14 }
// Above the first baseline, and the phone line with the space under it.
const shipToFrame = 16 + 13 + 4

/** The city line, its city name cut with "…" when the whole would need more than `most` lines. */
function cityLines(label: Label, to: LabelAddress, most: number): string[] {
  const wrap = (city: string) => label.wrap(`${city}, ${to.state} ${to.zipCode}`, shipToLimit, shipToFonts.city)
  const whole = wrap(to.city)
  if (whole.length <= most) return whole
  const characters = Array.from(to.city)
  for (let n = characters.length - 1; n >= 0; n--) {
    const lines = wrap(`${characters.slice(0, n).join('').trimEnd()}…`)
    if (lines.length <= most) return lines
  }
  return keepLines(whole, most, shipToLimit, label.measure(shipToFonts.city))
}

/**
 * The ship-to lines within `room` points of box: what does not fit is cut from the
 * address first, then the company, then the name, so that the city, ZIP and phone
 * always print.
 */
function shipToLines(label: Label, to: LabelAddress, room: number) {
  const wrap = (text: string, kind: keyof typeof shipToAdvance) => label.wrap(text, shipToLimit, shipToFonts[kind])
  const lines = {
    name: wrap(to.name, 'name'),
    company: to.company === '' ? [] : wrap(to.company, 'company'),
    address: wrap(to.address, 'address'),
    city: cityLines(label, to, Infinity),
  }
  const height = () =>
    (Object.keys(lines) as Array<keyof typeof lines>).reduce(
      (h, k) => h + shipToAdvance[k] * lines[k].length,
      shipToFrame,
    )
  for (const kind of ['address', 'company', 'name'] as const) {
    const over = height() - room
    if (over <= 0) break
    const most = Math.max(1, lines[kind].length - Math.ceil(over / shipToAdvance[kind]))
    lines[kind] = keepLines(lines[kind], most, shipToLimit, label.measure(shipToFonts[kind]))
  }
  const over = height() - room
  if (over > 0) lines.city = cityLines(label, to, Math.max(1, lines.city.length - Math.ceil(over / shipToAdvance.city)))
  return { lines, height: height() }
}

/** Draws the ship-to block at `top` and answers its height. */
function drawShipTo(label: Label, to: LabelAddress, top: number): number {
  const room = notesBottom - leastNotesHeight - barcodeBox - top
  const { lines, height: wanted } = shipToLines(label, to, room)
  const height = Math.max(100, wanted)

  label.box(top, height)
  label.text('SHIP', 18, top + 16, font('bold', 8))
  label.text('TO:', 18, top + 26, font('bold', 8))
  let y = top + 16
  for (const kind of ['name', 'company', 'address', 'city'] as const) {
    label.lines(lines[kind], 52, y, shipToFonts[kind])
    y += shipToAdvance[kind] * lines[kind].length
  }
  label.line(to.phone, 52, y, shipToFonts.phone, shipToLimit)
  return height
}

function drawBarcode(label: Label, symbol: Code128Symbol, top: number, options: LabelOptions): void {
  label.box(top, barcodeBox)
  // Inside the frame line; the symbol's height is fitted into the barcode's own room.
  const room = { x: left + 0.5, width: contentWidth - 1, height: barcodeFit.height }
  const { module, x, inset } = placeBarcode(
    symbol.width / symbol.scale,
    symbol.height / symbol.scale,
    room,
    options.dotsPerLabelInch,
    options.firstDotAt,
  )
  const kx = module / symbol.scale
  // The bars are as high as the symbol fitted whole into its room makes them, however
  // thin the modules had to be; the text under them keeps its shape and the bars' width.
  const ky = Math.min(barcodeFit.height / symbol.height, barcodeFit.width / symbol.width)
  const barsBottom = Math.max(...symbol.bars.map((b) => b.y + b.height))
  const textLeft = Math.min(...symbol.glyphs.map((g) => g.bitmap.left))
  const textRight = Math.max(...symbol.glyphs.map((g) => g.bitmap.left + g.bitmap.width))
  const kt = Math.min(ky, (symbol.width * kx) / (textRight - textLeft))
  const height = barsBottom * ky + (symbol.height - barsBottom) * kt
  const y = top + (barcodeBox - height) / 2
  const doc = label.doc
  doc.setFillColor(0, 0, 0)
  for (const bar of symbol.bars)
    doc.rect(x + bar.x * kx + inset, y + bar.y * ky, bar.width * kx - 2 * inset, bar.height * ky, 'F')
  const textX = (px: number) => x + (symbol.width * kx) / 2 + (px - (textLeft + textRight) / 2) * kt
  const textY = (py: number) => y + barsBottom * ky + (py - barsBottom) * kt
  for (const glyph of symbol.glyphs) {
    if (glyph.segments.length === 0) continue
    for (const s of glyph.segments) {
      if (s.type === 'C') doc.curveTo(textX(s.x1), textY(s.y1), textX(s.x2), textY(s.y2), textX(s.x), textY(s.y))
      else if (s.type === 'M') doc.moveTo(textX(s.x), textY(s.y))
      else doc.lineTo(textX(s.x), textY(s.y))
    }
    doc.fill()
  }
}

function drawNotes(label: Label, data: LabelData, options: LabelOptions, top: number): void {
  const height = notesBottom - top
  label.box(top, height)
  const parts: string[] = []
  if (options.includeDescription && data.description !== '') parts.push(data.description)
  if (options.includeSpecialInstructions && data.specialInstructions !== '') parts.push(data.specialInstructions)
  const notes = parts.join('\n')
  const heading = font('bold', 8)
  const signatureRoom = data.signatureRequired ? 16 : 0
  const most = Math.max(0, Math.floor((height - signatureRoom - 20) / 10))
  // Without room for one line the heading would only overlap the signature notice.
  if (notes !== '' && most > 0) {
    const body = font('normal', 8)
    label.text('LABEL NOTES:', 18, top + 10, heading)
    label.lines(keepLines(label.wrap(notes, 252, body), most, 252, label.measure(body)), 18, top + 20, body)
  }
  if (data.signatureRequired) label.text('SIGNATURE REQUIRED: YES', 18, top + height - 10, heading)
}

const upper = (text: string) => printable(text).toUpperCase()

// Addresses print upper-cased, all but the phone.
const printableAddress = (a: LabelAddress): LabelAddress => ({
  name: upper(a.name),
  company: upper(a.company),
  address: upper(a.address),
  city: upper(a.city),
  state: upper(a.state),
  zipCode: upper(a.zipCode),
  phone: printable(a.phone),
})

/** The data as it prints: without invisible characters, upper-cased where the label is. */
function printableLabel(data: LabelData): LabelData {
  return {
    ...data,
    serviceType: upper(data.serviceType),
    shipFrom: printableAddress(data.shipFrom),
    shipTo: printableAddress(data.shipTo),
    description: printable(data.description),
    specialInstructions: printable(data.specialInstructions),
  }
}

/** Rejects, and makes no PDF, when the tracking number cannot be a barcode. */
export async function generateLabelPdf(
  data: LabelData,
  options: LabelOptions = {},
  assets: LabelAssets = {},
): Promise<Uint8Array> {
  const symbol = code128Symbol(data.trackingNumber, barcodeFit.width, barHeightMm)
  const label = new Label()
  const shown = printableLabel(data)
  const { shipFrom: from, shipTo: to } = shown
  const texts = [shown.serviceType, shown.description, shown.specialInstructions, to.name]
  for (const a of [from, to]) texts.push(a.company, a.address, a.city, a.state, a.zipCode, a.phone)
  await label.fonts.prepare(texts, assets.loadUnicodeFont ?? fetchUnicodeFont)
  await drawShipFrom(label, shown.shipFrom, assets)
  label.band(72, 24, shown.serviceType, 89, font('bold', 14))
  let top = 96
  if (data.refrigerated) {
    label.band(96, 20, '*** REFRIGERATED - KEEP COLD ***', 110, font('bold', 10))
    top = 116
  }
  const barcodeTop = top + drawShipTo(label, shown.shipTo, top)
  drawBarcode(label, symbol, barcodeTop, options)
  drawNotes(label, shown, options, barcodeTop + barcodeBox)
  return label.bytes()
}
