// The tracking number's barcode as a PNG bitmap: one module is `scale` pixels wide.
import { code128Symbol, type Code128Symbol } from './code128'
import { encodeGreyPng, pngDataUrl } from './png'

export function rasterize(symbol: Code128Symbol): Uint8Array {
  const { width, height } = symbol
  const grey = new Uint8Array(width * height).fill(255)
  for (const bar of symbol.bars) {
    for (let y = Math.max(0, bar.y); y < Math.min(height, bar.y + bar.height); y++) {
      grey.fill(0, y * width + Math.max(0, bar.x), y * width + Math.min(width, bar.x + bar.width))
    }
  }
  for (const { bitmap: g } of symbol.glyphs) {
    for (let j = 0; j < g.height; j++) {
      for (let i = 0; i < g.width; i++) {
        const x = g.left + i
        const y = g.top + j
        if (x < 0 || y < 0 || x >= width || y >= height) continue
        const at = y * width + x
        grey[at] = Math.min(grey[at]!, 255 - g.pixels[j * g.width + i]!)
      }
    }
  }
  return encodeGreyPng(width, height, grey)
}

/** The barcode of `text` as a PNG data URL; rejects when Code 128 cannot hold the text. */
export async function renderCode128(text: string, targetWidth: number, barHeightMm: number): Promise<string> {
  return pngDataUrl(rasterize(code128Symbol(text, targetWidth, barHeightMm)))
}
