/// <reference types="node" />
// Reads a label PDF back for tests: page size and every text with its font, size and
// baseline (y from the top, as the layout measures it); renders and decodes it with
// poppler and zbar as a printer and a scanner would see it.
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { getDocument } from 'pdfjs-dist/legacy/build/pdf.mjs'

const standardFontDataUrl = join(import.meta.dirname, '../../node_modules/pdfjs-dist/standard_fonts/')

export type PdfText = { text: string; font: string; size: number; x: number; baseline: number; width: number }
export type PdfPage = { pages: number; width: number; height: number; texts: PdfText[] }

export async function readPdf(bytes: Uint8Array): Promise<PdfPage> {
  const doc = await getDocument({
    data: bytes.slice(),
    isEvalSupported: false,
    disableFontFace: true,
    standardFontDataUrl,
  }).promise
  const page = await doc.getPage(1)
  const [, , width, height] = page.view as [number, number, number, number]
  await page.getOperatorList() // loads the fonts, so their real names can be read
  const content = await page.getTextContent()
  const texts: PdfText[] = []
  for (const item of content.items) {
    if (!('str' in item) || item.str === '') continue
    const [a, , , , e, f] = item.transform as number[]
    const font = (page.commonObjs.get(item.fontName) as { name: string }).name
    texts.push({ text: item.str, font, size: Math.abs(a!), x: e!, baseline: height - f!, width: item.width })
  }
  const pages = doc.numPages
  await doc.destroy()
  return { pages, width, height, texts }
}

/** The texts equal to `text`, in drawing order. */
export const textsOf = (page: PdfPage, text: string) => page.texts.filter((t) => t.text === text)

function withFolder<T>(run: (folder: string) => T): T {
  const folder = mkdtempSync(join(tmpdir(), 'label-'))
  try {
    return run(folder)
  } finally {
    rmSync(folder, { recursive: true, force: true })
  }
}

function withPdf<T>(pdf: Uint8Array, run: (file: string, folder: string) => T): T {
  return withFolder((folder) => {
    writeFileSync(join(folder, 'label.pdf'), pdf)
    return run('label.pdf', folder)
  })
}

/** The page's text as poppler extracts it, without the direction marks it adds around right-to-left text. */
export const extractText = (pdf: Uint8Array) =>
  withPdf(pdf, (file, cwd) => execFileSync('pdftotext', [file, '-'], { cwd, encoding: 'utf8' })).replace(
    /[\u202a-\u202e]/g,
    '',
  )

export type WordBox = { word: string; xMin: number; yMin: number; xMax: number; yMax: number }

/** Every word with its box in points from the top-left, by the fonts' own metrics (poppler's). */
export function wordBoxes(pdf: Uint8Array): WordBox[] {
  const html = withPdf(pdf, (file, cwd) => execFileSync('pdftotext', ['-bbox', file, '-'], { cwd, encoding: 'utf8' }))
  const unescape = (t: string) =>
    t
      .replace(/&lt;/g, '<')
      .replace(/&gt;/g, '>')
      .replace(/&quot;/g, '"')
      .replace(/&apos;/g, "'")
      .replace(/&amp;/g, '&')
  return Array.from(
    html.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)<\/word>/g),
    (m) => ({ word: unescape(m[5]!), xMin: Number(m[1]), yMin: Number(m[2]), xMax: Number(m[3]), yMax: Number(m[4]) }),
  )
}

/** Renders the whole page as a PNG at `dpi`. */
export function renderPng(pdf: Uint8Array, dpi: number) {
  return withPdf(pdf, (file, folder) => {
    execFileSync('pdftoppm', ['-r', String(dpi), '-png', '-singlefile', file, 'label'], { cwd: folder })
    return new Uint8Array(readFileSync(join(folder, 'label.png')))
  })
}

/** The page's images as poppler takes them out, each as its grey values row by row. */
export function greyImages(pdf: Uint8Array): { width: number; height: number; grey: Uint8Array }[] {
  return withPdf(pdf, (file, folder) => {
    execFileSync('pdfimages', [file, 'image'], { cwd: folder })
    return readdirSync(folder)
      .filter((name) => name.startsWith('image-'))
      .sort()
      .map((name) => {
        // Written as colour: three equal values a pixel.
        const ppm = readFileSync(join(folder, name))
        const [header, width, height] = /^P6\s(\d+)\s(\d+)\s255\s/.exec(ppm.toString('latin1', 0, 32))!
        const grey = Uint8Array.from(ppm.subarray(header.length).filter((_, i) => i % 3 === 0))
        return { width: Number(width), height: Number(height), grey }
      })
  })
}

/** What zbar reads in a PNG: "CODE-128:…" lines, none when it finds no symbol. */
export function decodeBarcodes(png: Uint8Array): string[] {
  return withFolder((folder) => {
    writeFileSync(join(folder, 'image.png'), png)
    try {
      const out = execFileSync('zbarimg', ['-q', '--nodbus', 'image.png'], { cwd: folder, encoding: 'utf8' })
      return out.split('\n').filter((line) => line !== '')
    } catch {
      return [] // zbarimg exits 4 when it finds nothing
    }
  })
}
