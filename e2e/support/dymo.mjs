// A DYMO label printer's job read back into the dots it burns: the raster lines of
// CUPS's DYMO driver as a 1-bit bitmap. ESC D sets the bytes of a line, SYN starts
// one, ESC f 1 n feeds n blank lines, ESC L gives the label's length in lines.

const ESC = 0x1b;
const SYN = 0x16;
// The driver's other commands (reset, form feed, density, roll) and the bytes after each.
const ARGUMENTS = { '@': 0, E: 0, e: 0, q: 1 };

/** The job's label: {width, height, rows}, each row a Uint8Array of 0 (white) and 1 (black). */
export function decodeDymoRaster(job) {
  let lineBytes = 0;
  let length = 0;
  const rows = [];
  const blank = () => new Uint8Array(lineBytes * 8);
  for (let i = 0; i < job.length;) {
    if (job[i] === SYN) {
      const dots = blank();
      for (let x = 0; x < dots.length; x++) dots[x] = (job[i + 1 + (x >> 3)] >> (7 - (x & 7))) & 1;
      rows.push(dots);
      i += 1 + lineBytes;
      continue;
    }
    if (job[i] !== ESC) throw new Error(`unexpected byte ${job[i]} at ${i}`);
    const command = String.fromCharCode(job[i + 1]);
    // The job opens with a run of ESC that ends whatever a printer was in the middle of.
    if (job[i + 1] === ESC) i += 1;
    else if (command === 'D') [lineBytes, i] = [job[i + 2], i + 3];
    else if (command === 'L') [length, i] = [job.readUInt16BE(i + 2), i + 4];
    else if (command === 'f') {
      for (let n = 0; n < job[i + 3]; n++) rows.push(blank());
      i += 4;
    } else if (command in ARGUMENTS) i += 2 + ARGUMENTS[command];
    else throw new Error(`unknown command ESC ${command} at ${i}`);
  }
  if (!lineBytes) throw new Error('the print job sets no line width');
  // The driver stops after the last inked line; the label goes on blank to its length.
  while (rows.length < length) rows.push(blank());
  return { width: lineBytes * 8, height: rows.length, rows };
}
