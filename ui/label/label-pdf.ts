// The 4 x 6 inch shipping label as a one-page PDF: ship-from block with the logo,
// service band, optional refrigeration band, ship-to block, the tracking number's
// barcode and the notes box.
import { jsPDF } from 'jspdf'
import { code128Symbol, type Code128Symbol } from './code128'
import type { LabelData, LabelOptions } from './label-data'
import { wrapText } from './wrap'

export const logoPath = '/images/print_logo_stacked.png'
export const page = { width: 288, height: 432 }
const left = 12
const contentWidth = 264
const lineFactor = 1.15
const notesBottom = 420
const barcodeBox = 120
const barcodeFit = { width: 238, height: 104 }
const barHeightMm = 12
// Whatever the ship-to block holds, the barcode box and the signature line keep their room.
const leastNotesHeight = 16

type Font = { style: 'normal' | 'bold'; size: number }
const font = (style: Font['style'], size: number): Font => ({ style, size })

/** The label's own assets; tests hand in theirs. */
export type LabelAssets = { loadLogo?: () => Promise<Uint8Array> }

async function fetchLogo(): Promise<Uint8Array> {
  const answer = await fetch(logoPath)
  if (!answer.ok) throw new Error(`${logoPath}: ${answer.status}`)
  return new Uint8Array(await answer.arrayBuffer())
}

class Label {
  readonly doc = new jsPDF({ unit: 'pt', format: [page.width, page.height], orientation: 'portrait', compress: true })

  constructor() {
    this.doc.setLineWidth(1)
    this.doc.setDrawColor(0, 0, 0)
  }

  use(f: Font): void {
    this.doc.setFont('helvetica', f.style)
    this.doc.setFontSize(f.size)
  }

  width(text: string, f: Font): number {
    this.use(f)
    return this.doc.getTextWidth(text)
  }

  wrap(text: string, limit: number, f: Font): string[] {
    return wrapText(text, limit, (t) => this.width(t, f))
  }

  text(text: string, x: number, baseline: number, f: Font): void {
    this.use(f)
    this.doc.text(text, x, baseline)
  }

  /** Lines one below the other, 1.15 times the size apart. */
  lines(lines: string[], x: number, baseline: number, f: Font, lastBaseline = Infinity): void {
    lines.forEach((line, i) => {
      const y = baseline + i * lineFactor * f.size
      if (y <= lastBaseline) this.text(line, x, y, f)
    })
  }

  box(y: number, height: number): void {
    this.doc.rect(left, y, contentWidth, Math.max(0, height), 'S')
  }

  band(y: number, height: number, text: string, baseline: number, f: Font): void {
    this.doc.setFillColor(0, 0, 0)
    this.doc.rect(left, y, contentWidth, height, 'F')
    this.doc.setTextColor(255, 255, 255)
    this.text(text, left + (contentWidth - this.width(text, f)) / 2, baseline, f)
    this.doc.setTextColor(0, 0, 0)
  }

  bytes(): Uint8Array {
    return new Uint8Array(this.doc.output('arraybuffer'))
  }
}

async function drawShipFrom(label: Label, data: LabelData, assets: LabelAssets): Promise<void> {
  const from = data.shipFrom
  const small = font('normal', 7)
  label.box(12, 60)
  const lines = [
    from.company.toUpperCase(),
    from.address.toUpperCase(),
    `${from.city}, ${from.state} ${from.zipCode}`.toUpperCase(),
    from.phone,
  ]
  lines.forEach((line, i) => label.text(line, 18, 33 + 9 * i, small))
  try {
    const logo = await (assets.loadLogo ?? fetchLogo)()
    label.doc.addImage(logo, 'PNG', 220, 23, 50, 38)
  } catch {
    label.text('QUENBROOK', 18, 30, font('bold', 20))
  }
}

const shipToFonts = {
  name: font('bold', 12),
  company: font('normal', 11),
  address: font('normal', 11),
  city: font('bold', 12),
  phone: font('normal', 11),
}

/** Draws the ship-to block at `top` and answers its height. */
function drawShipTo(label: Label, data: LabelData, top: number): number {
  const to = data.shipTo
  const limit = 218
  const name = label.wrap(to.name.toUpperCase(), limit, shipToFonts.name)
  const company = to.company === '' ? [] : label.wrap(to.company.toUpperCase(), limit, shipToFonts.company)
  const address = label.wrap(to.address.toUpperCase(), limit, shipToFonts.address)
  const city = label.wrap(`${to.city}, ${to.state} ${to.zipCode}`.toUpperCase(), limit, shipToFonts.city)
  const wanted = 16 + 14 * name.length + 13 * company.length + 13 * address.length + 14 * city.length + 13 + 4
  const room = notesBottom - leastNotesHeight - barcodeBox - top
  const height = Math.min(Math.max(100, wanted), room)
  // Lines that do not fit a clamped box are left out rather than drawn over the barcode.
  const lastBaseline = top + height - 4

  label.box(top, height)
  label.text('SHIP', 18, top + 16, font('bold', 8))
  label.text('TO:', 18, top + 26, font('bold', 8))
  let y = top + 16
  const blocks: Array<[string[], keyof typeof shipToFonts, number]> = [
    [name, 'name', 14],
    [company, 'company', 13],
    [address, 'address', 13],
    [city, 'city', 14],
  ]
  for (const [lines, kind, advance] of blocks) {
    label.lines(lines, 52, y, shipToFonts[kind], lastBaseline)
    y += advance * lines.length
  }
  if (y <= lastBaseline) label.text(to.phone, 52, y, shipToFonts.phone)
  return height
}

function drawBarcode(label: Label, symbol: Code128Symbol, top: number): void {
  label.box(top, barcodeBox)
  const ratio = symbol.width / symbol.height
  let width = barcodeFit.width
  let height = width / ratio
  if (height > barcodeFit.height) {
    height = barcodeFit.height
    width = height * ratio
  }
  const x = left + (contentWidth - width) / 2
  const y = top + (barcodeBox - height) / 2
  const k = width / symbol.width
  const doc = label.doc
  doc.setFillColor(0, 0, 0)
  for (const bar of symbol.bars) doc.rect(x + bar.x * k, y + bar.y * k, bar.width * k, bar.height * k, 'F')
  for (const glyph of symbol.glyphs) {
    if (glyph.segments.length === 0) continue
    for (const s of glyph.segments) {
      if (s.type === 'C') doc.curveTo(x + s.x1 * k, y + s.y1 * k, x + s.x2 * k, y + s.y2 * k, x + s.x * k, y + s.y * k)
      else if (s.type === 'M') doc.moveTo(x + s.x * k, y + s.y * k)
      else doc.lineTo(x + s.x * k, y + s.y * k)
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
    label.text('LABEL NOTES:', 18, top + 10, heading)
    label.lines(label.wrap(notes, 252, font('normal', 8)).slice(0, most), 18, top + 20, font('normal', 8))
  }
  if (data.signatureRequired) label.text('SIGNATURE REQUIRED: YES', 18, top + height - 10, heading)
}

/** Rejects, and makes no PDF, when the tracking number cannot be a barcode. */
export async function generateLabelPdf(
  data: LabelData,
  options: LabelOptions = {},
  assets: LabelAssets = {},
): Promise<Uint8Array> {
  const symbol = code128Symbol(data.trackingNumber, barcodeFit.width, barHeightMm)
  const label = new Label()
  await drawShipFrom(label, data, assets)
  label.band(72, 24, data.serviceType.toUpperCase(), 89, font('bold', 14))
  let top = 96
  if (data.refrigerated) {
    label.band(96, 20, '*** REFRIGERATED - KEEP COLD ***', 110, font('bold', 10))
    top = 116
  }
  const barcodeTop = top + drawShipTo(label, data, top)
  drawBarcode(label, symbol, barcodeTop)
  drawNotes(label, data, options, barcodeTop + barcodeBox)
  return label.bytes()
}
