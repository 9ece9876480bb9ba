// Where the barcode stands in its box. Scanners need a clear space of at least ten
// modules on each side of the bars (a frame line closer than that reads as one more
// bar), and a thermal printer draws even bars only when a module is a whole number of
// its dots.

/** A label printer's resolution where the printer's own is not known. */
export const defaultDotsPerInch = 203
export const quietModules = 10

export type Area = { x: number; width: number; height: number }
export type Placement = { module: number; x: number }

/**
 * The module width in points and the left edge of the bars of a symbol `modules` wide,
 * centred across `room` with the quiet zone inside it; no wider than a symbol
 * `heightModules` high with its proportions kept fits into the room's height. Both
 * are whole dots of a printer of `dotsPerInch` wherever the room allows.
 */
export function placeBarcode(
  modules: number,
  heightModules: number,
  room: Area,
  dotsPerInch = defaultDotsPerInch,
): Placement {
  const printerDot = 72 / dotsPerInch
  let module = Math.min(room.width / (modules + 2 * quietModules), room.height / heightModules)
  if (module >= printerDot) module = Math.floor(module / printerDot + 1e-9) * printerDot
  const width = modules * module
  const centred = room.x + (room.width - width) / 2
  // Bars that start on a dot keep their widths; unless that eats into the quiet zone.
  const onDot = Math.round(centred / printerDot) * printerDot
  const quiet = quietModules * module - 1e-9
  const fits = onDot - room.x >= quiet && room.x + room.width - (onDot + width) >= quiet
  return { module, x: fits ? onDot : centred }
}
