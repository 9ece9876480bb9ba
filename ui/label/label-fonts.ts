// Which font draws a label text, and its width exactly as drawn. Helvetica, not
// embedded, draws only its one-byte encoding; any other character is drawn with an
// embedded Unicode font, which the PDF writer subsets to the glyphs used. That font is
// fetched only for a label that needs it.
import type { jsPDF } from 'jspdf'
import { helveticaDraws, helveticaWidth, type FontStyle } from './helvetica-widths'

export type { FontStyle }
export type Font = { style: FontStyle; size: number }
export type UnicodeFontLoader = (style: FontStyle) => Promise<Uint8Array>

const unicodeFamily = 'DejaVuSans'
const styles: FontStyle[] = ['normal', 'bold']
// Drawn for a character no font here has: visibly not a letter, never a wrong one.
const replacement = '\uFFFD'
const rtlLetter = /[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufefc]/u

/** Without what prints as nothing: zero-width characters, joiners, direction marks, controls. */
export function printable(text: string): string {
  return text
    .normalize('NFC')
    .replace(/\t/g, ' ')
    .replace(/[\p{Default_Ignorable_Code_Point}\p{Cc}]/gu, (c) => (c === '\n' ? c : ''))
}

const needsUnicode = (text: string) => Array.from(text).some((c) => c !== '\n' && !helveticaDraws(c))

function base64(bytes: Uint8Array): string {
  let text = ''
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000))
  return btoa(text)
}

export class LabelFonts {
  private unicode = false

  constructor(private readonly doc: jsPDF) {}

  /** Loads the Unicode font when one of the texts, as printed, needs it. */
  async prepare(texts: string[], load: UnicodeFontLoader): Promise<void> {
    if (!texts.some(needsUnicode)) return
    const files = await Promise.all(styles.map(load))
    styles.forEach((style, i) => {
      const file = `${unicodeFamily}-${style}.ttf`
      this.doc.addFileToVFS(file, base64(files[i]!))
      this.doc.addFont(file, unicodeFamily, style, 'Identity-H')
    })
    this.unicode = true
  }

  /** The text as the font chosen for it draws it; `unicode` when that is the embedded font. */
  private face(text: string, f: Font): { text: string; unicode: boolean } {
    if (!this.unicode || !needsUnicode(text)) {
      this.doc.setFont('helvetica', f.style)
      this.doc.setFontSize(f.size)
      return { text, unicode: false }
    }
    this.doc.setFont(unicodeFamily, f.style)
    this.doc.setFontSize(f.size)
    // The writer encodes UTF-16 units: a character beyond them has no glyph it could name.
    const drawable = (c: string) => c.length === 1 && this.metrics().characterToGlyph(c.charCodeAt(0)) !== 0
    return { text: Array.from(text, (c) => (drawable(c) ? c : replacement)).join(''), unicode: true }
  }

  private metrics() {
    return this.doc.getFont().metadata as {
      characterToGlyph(code: number): number
      widthOfGlyph(glyph: number): number
    }
  }

  width(text: string, f: Font): number {
    const face = this.face(text, f)
    if (!face.unicode) return helveticaWidth(text, f.style, f.size)
    // As the writer puts them in the PDF: Arabic letters shaped, widths cut to whole units.
    const metrics = this.metrics()
    let units = 0
    for (const c of this.doc.processArabic(face.text))
      units += Math.trunc(metrics.widthOfGlyph(metrics.characterToGlyph(c.charCodeAt(0))))
    return (units * f.size) / 1000
  }

  draw(text: string, x: number, baseline: number, f: Font): void {
    const face = this.face(text, f)
    if (!face.unicode) {
      this.doc.text(text, x, baseline)
      return
    }
    // Right-to-left runs are laid out in the order they are seen, left to right; the
    // paragraph's direction is its first letter's.
    const first = Array.from(face.text).find((c) => /\p{L}/u.test(c))
    const rtl = first !== undefined && rtlLetter.test(first)
    this.doc.text(face.text, x, baseline, {
      isInputVisual: false,
      isOutputVisual: true,
      isInputRtl: rtl,
      isOutputRtl: false,
    })
  }
}
