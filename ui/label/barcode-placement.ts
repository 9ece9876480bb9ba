// Where the barcode stands in its box. Scanners need a clear space of at least ten
// modules on each side of the bars (a frame line closer than that reads as one more
// bar), and a thermal printer draws even bars only when a module is a whole number of
// its dots. Ghostscript, CUPS's rasteriser, paints every dot a bar touches at all, and
// a printer whose dots start at a margin gives that margin to a hundredth of a
// millimetre: there the bars are drawn an eighth of a dot inside their edges (a bar
// width reduction), so that they paint their own dots alone, by that rule and by the
// rule of the dots whose centre is covered, off by the rounding as they may be.

/** A label printer's resolution where the printer's own is not known. */
export const defaultDotsPerInch = 203
export const quietModules = 10

export type Area = { x: number; width: number; height: number }
/** `inset`: how far inside its edges each bar is drawn. */
export type Placement = { module: number; x: number; inset: number }

/**
 * The module width in points and the left edge of the bars of a symbol `modules` wide,
 * centred across `room` with the quiet zone inside it; no wider than a symbol
 * `heightModules` high with its proportions kept fits into the room's height. Both
 * are whole dots of a printer of `dotsPerInch`, the first of them at `firstDot`,
 * wherever the room allows.
 */
export function placeBarcode(
  modules: number,
  heightModules: number,
  room: Area,
  dotsPerInch = defaultDotsPerInch,
  firstDot = 0,
): Placement {
  const printerDot = 72 / dotsPerInch
  let module = Math.min(room.width / (modules + 2 * quietModules), room.height / heightModules)
  const wholeDots = module >= printerDot
  if (wholeDots) module = Math.floor(module / printerDot + 1e-9) * printerDot
  const width = modules * module
  const centred = room.x + (room.width - width) / 2
  // Bars that start on a dot keep their widths; unless that eats into the quiet zone.
  const onDot = firstDot + Math.round((centred - firstDot) / printerDot) * printerDot
  const quiet = quietModules * module - 1e-9
  const fits = onDot - room.x >= quiet && room.x + room.width - (onDot + width) >= quiet
  if (!fits) return { module, x: centred, inset: 0 }
  return { module, x: onDot, inset: wholeDots && firstDot > 0 ? printerDot / 8 : 0 }
}
