// How the label lands on a printer's paper. The print command sends a label already
// on the printer's paper as it is, and otherwise scales the page from the sheet's
// top-left corner, its aspect kept, as large as the paper allows: an inch of the
// label then holds the printer's dots per inch times that scale, and the bars are
// laid on those dots. CUPS's raster drivers draw the printable area alone, its
// first dot at the area's edge: a DYMO's 2 points from the paper's edge are 8 1/3
// of its 300 dpi dots, so its dots start a third of a dot off the paper's.
import type { PrinterInfo } from '../shell/command-records'
import { defaultDotsPerInch } from './barcode-placement'

/** The 4 x 6 inch label page, in points. */
export const labelPage = { width: 288, height: 432 }

export type Paper = { width: number; height: number }

// Paper sizes are named to a hundredth of a millimetre: closer than this is the label's own.
const samePaper = 0.05

/** How much the label is enlarged or shrunk on `paper`; 1 where the paper is not known. */
export function scaleOnto(paper: Paper | null | undefined): number {
  if (!paper) return 1
  const { width, height } = labelPage
  if (Math.abs(paper.width - width) < samePaper && Math.abs(paper.height - height) < samePaper) return 1
  return Math.min(paper.width / width, paper.height / height)
}

/** The printer's dots in an inch of the label as it prints; a label printer's 203 dpi where it names none. */
export function dotsPerLabelInch(printer?: Pick<PrinterInfo, 'dotsPerInch' | 'paper'>): number {
  const dpi = printer?.dotsPerInch
  const own = typeof dpi === 'number' && dpi > 0 ? dpi : defaultDotsPerInch
  return own * scaleOnto(printer?.paper)
}

/** Where the printer's first dot across starts on the label as it prints, in points; 0 where it names no margin. */
export function firstDotOnLabel(printer?: Pick<PrinterInfo, 'leftMargin' | 'paper'>): number {
  const margin = printer?.leftMargin
  return typeof margin === 'number' && margin > 0 ? margin / scaleOnto(printer?.paper) : 0
}
