// A ZPL label printer's graphic read back into the dots it burns: the ~DG download
// (hex rows with ZPL's run-length compression) as a 1-bit bitmap, and the bitmap as
// a PBM image for a barcode reader.

const HEX = /^[0-9A-Fa-f]$/;

// G..Y repeat the next character 1..19 times, g..z 20..400 times; counts add up.
function repeatCount(c) {
  if (c >= 'G' && c <= 'Y') return c.charCodeAt(0) - 'G'.charCodeAt(0) + 1;
  if (c >= 'g' && c <= 'z') return (c.charCodeAt(0) - 'g'.charCodeAt(0) + 1) * 20;
  return 0;
}

/** The first ~DG graphic of a ZPL job: {width, height, rows}, each row a Uint8Array of 0 (white) and 1 (black). */
export function decodeZplGraphic(zpl) {
  const at = zpl.indexOf('~DG');
  if (at < 0) throw new Error('the print job holds no ~DG graphic');
  const header = /^~DG[^,]*,(\d+),(\d+),/.exec(zpl.slice(at));
  if (!header) throw new Error('the ~DG header cannot be read');
  const rowBytes = Number(header[2]);
  const height = Number(header[1]) / rowBytes;
  const hexPerRow = 2 * rowBytes;
  const hexRows = [];
  let row = '';
  let count = 0;
  const endRow = (filled) => {
    hexRows.push(filled);
    row = '';
    count = 0;
  };
  for (let i = at + header[0].length; i < zpl.length && hexRows.length < height; i++) {
    const c = zpl[i];
    if (/\s/.test(c)) continue;
    if (c === '^' || c === '~') break;
    if (repeatCount(c)) count += repeatCount(c);
    else if (c === ',') endRow(row.padEnd(hexPerRow, '0'));
    else if (c === '!') endRow(row.padEnd(hexPerRow, 'F'));
    else if (c === ':') endRow(hexRows.at(-1) ?? '0'.repeat(hexPerRow));
    else if (HEX.test(c)) {
      row += c.repeat(count || 1);
      count = 0;
      if (row.length > hexPerRow) throw new Error(`row ${hexRows.length} runs past ${rowBytes} bytes`);
      if (row.length === hexPerRow) endRow(row);
    } else throw new Error(`unexpected ${JSON.stringify(c)} in the graphic's data`);
  }
  if (hexRows.length !== height) throw new Error(`the graphic has ${hexRows.length} of its ${height} rows`);
  const width = rowBytes * 8;
  const rows = hexRows.map((hex) => {
    const dots = new Uint8Array(width);
    for (let x = 0; x < width; x++) dots[x] = (parseInt(hex[x >> 2], 16) >> (3 - (x & 3))) & 1;
    return dots;
  });
  return { width, height, rows };
}

/** The bitmap as a binary PBM file (1 is black, as in PBM). */
export function toPbm({ width, height, rows }) {
  const rowBytes = Math.ceil(width / 8);
  const body = Buffer.alloc(rowBytes * height);
  rows.forEach((dots, y) => dots.forEach((d, x) => { if (d) body[y * rowBytes + (x >> 3)] |= 0x80 >> (x & 7); }));
  return Buffer.concat([Buffer.from(`P4\n${width} ${height}\n`), body]);
}

/** A binary PBM file read back into {width, height, rows}. */
export function fromPbm(file) {
  const header = /^P4\s+(\d+)\s+(\d+)\s/.exec(file.subarray(0, 64).toString('latin1'));
  if (!header) throw new Error('not a binary PBM image');
  const [width, height] = [Number(header[1]), Number(header[2])];
  const rowBytes = Math.ceil(width / 8);
  const start = header[0].length;
  const rows = Array.from({ length: height }, (_, y) => {
    const dots = new Uint8Array(width);
    for (let x = 0; x < width; x++) dots[x] = (file[start + y * rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1;
    return dots;
  });
  return { width, height, rows };
}

/**
 * The bars and spaces of the barcode, in dots: across the rows that repeat unchanged
 * for longest among those crossing many edges (the bars are tall, text rows differ).
 * Such a row is margin, frame line, quiet zone, the bars, quiet zone, frame, margin.
 */
export function barcodeRuns({ rows }) {
  const runsOf = (dots) => {
    const runs = [];
    for (let x = 0; x < dots.length; ) {
      let end = x;
      while (end < dots.length && dots[end] === dots[x]) end++;
      runs.push({ black: dots[x] === 1, width: end - x });
      x = end;
    }
    return runs;
  };
  const same = (a, b) => a.length === b.length && a.every((d, i) => d === b[i]);
  let best = { at: -1, length: 0 };
  for (let y = 0; y < rows.length; ) {
    let end = y + 1;
    while (end < rows.length && same(rows[end], rows[y])) end++;
    if (runsOf(rows[y]).length >= 30 && end - y > best.length) best = { at: y, length: end - y };
    y = end;
  }
  if (best.at < 0) return [];
  const runs = runsOf(rows[best.at]);
  return runs.slice(3, -3).map((r) => r.width);
}
