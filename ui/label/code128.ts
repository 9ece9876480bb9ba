// Code 128 symbols of tracking numbers: the bars and the human-readable line under
// them, as vector shapes for the label and as a PNG bitmap.
import bwipjs from 'bwip-js/browser'

/** Outlines and bars in symbol pixels, y measured from the top. */
export type PathSegment =
  | { type: 'M' | 'L'; x: number; y: number }
  | { type: 'C'; x1: number; y1: number; x2: number; y2: number; x: number; y: number }
export type Bar = { x: number; y: number; width: number; height: number }
/** Coverage 0 to 255, row by row, of a glyph's box at (left, top). */
export type GlyphBitmap = { left: number; top: number; width: number; height: number; pixels: Uint8Array }
export type Glyph = { segments: PathSegment[]; bitmap: GlyphBitmap }

/** One symbol: its size in pixels, `scale` pixels to a module, and what to draw. */
export type Code128Symbol = { width: number; height: number; scale: number; bars: Bar[]; glyphs: Glyph[] }

const textFont = 'OCR-B'
const textSize = 6
// How far, in points before scaling, the text's baseline stands below the bars: the
// encoder counts its offset the other way and from a baseline of its own 5 points down.
const textBaselineBelowBars = 8
const encoderTextOffset = 5 - textBaselineBelowBars

/** Whole pixels per module so that the symbol comes out about 1.5 times `targetWidth`. */
export function code128Scale(text: string, targetWidth: number): number {
  const modules = 11 * Array.from(text).length + 35
  return Math.min(5, Math.max(2, Math.floor((1.5 * targetWidth) / modules)))
}

/** Only ASCII (0 to 127) is in Code 128's character sets. */
function checkEncodable(text: string): void {
  if (text === '') throw new Error('Cannot make a barcode: the tracking number is empty')
  const bad = Array.from(text).find((ch) => ch.codePointAt(0)! > 127)
  if (bad !== undefined) {
    throw new Error(`Cannot make a Code 128 barcode of "${text}": the character "${bad}" is not allowed`)
  }
}

/** Lays the symbol out; throws a clear error for a text Code 128 cannot hold. */
export function code128Symbol(text: string, targetWidth: number, barHeightMm: number): Code128Symbol {
  checkEncodable(text)
  const fonts = bwipjs.FontLib
  const scale = code128Scale(text, targetWidth)
  const symbol: Code128Symbol = { width: 0, height: 0, scale, bars: [], glyphs: [] }
  bwipjs.render(
    {
      bcid: 'code128',
      text,
      scale,
      // The encoder draws at 72 pixels per inch before scaling.
      height: barHeightMm,
      includetext: true,
      textfont: textFont,
      textsize: textSize,
      textyoffset: encoderTextOffset,
    },
    {
      scale: () => null,
      measure(str, font, fwidth, fheight) {
        const id = fonts.lookup(font)
        let width = 0
        let ascent = 0
        let descent = 0
        for (let i = 0; i < str.length; i++) {
          const g = fonts.getglyph(id, str.charCodeAt(i), fwidth | 0, fheight | 0)
          ascent = Math.max(ascent, g.top)
          descent = Math.max(descent, g.height - g.top)
          width += i === str.length - 1 ? g.left + g.width : g.advance
        }
        return { width, ascent, descent }
      },
      init(width, height) {
        symbol.width = width
        symbol.height = height
      },
      // Bars come as vertical strokes `lw` wide about x; the larger half lies left.
      line(x0, y0, _x1, y1, lw) {
        const width = Math.round(lw) || 1
        const x = (x0 | 0) - width + Math.floor(width / 2)
        const top = Math.min(y0 | 0, y1 | 0)
        symbol.bars.push({ x, y: top, width, height: Math.abs((y1 | 0) - (y0 | 0)) })
      },
      polygon() {},
      hexagon() {},
      ellipse() {},
      fill() {},
      text(x, y, str, _rgb, font) {
        const id = fonts.lookup(font.name)
        let pen = x
        for (let i = 0; i < str.length; i++) {
          const code = str.charCodeAt(i)
          const size = [font.width | 0, font.height | 0] as const
          const outline = fonts.getpaths(id, code, ...size)
          const g = fonts.getglyph(id, code, ...size)
          symbol.glyphs.push({
            segments: outlineSegments(outline, pen, y),
            bitmap: {
              left: (pen | 0) + g.left,
              top: (y | 0) - g.top,
              width: g.width,
              height: g.height,
              pixels: g.bytes.slice(g.offset, g.offset + g.width * g.height),
            },
          })
          pen += g.advance + (font.dx | 0)
        }
      },
      end: () => undefined,
    },
  )
  return symbol
}

type FontOutline = ReturnType<typeof bwipjs.FontLib.getpaths>

// Font outlines have y upwards from the baseline; quadratic pieces become cubic ones
// (control points two thirds of the way towards the quadratic's one).
function outlineSegments(outline: FontOutline, x: number, baseline: number): PathSegment[] {
  const at = (px: number, py: number) => ({ x: x + px, y: baseline - py })
  let pen = at(0, 0)
  return outline.map((s): PathSegment => {
    const end = at(s.x, s.y)
    let segment: PathSegment
    if (s.type === 'M' || s.type === 'L') {
      segment = { type: s.type, ...end }
    } else if (s.type === 'C') {
      const c1 = at(s.cx1, s.cy1)
      const c2 = at(s.cx2, s.cy2)
      segment = { type: 'C', x1: c1.x, y1: c1.y, x2: c2.x, y2: c2.y, ...end }
    } else {
      const c = at(s.cx, s.cy)
      const third = (from: number, to: number) => from + ((to - from) * 2) / 3
      segment = {
        type: 'C',
        x1: third(pen.x, c.x),
        y1: third(pen.y, c.y),
        x2: third(end.x, c.x),
        y2: third(end.y, c.y),
        ...end,
      }
    }
    pen = end
    return segment
  })
}
