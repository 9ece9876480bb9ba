// Labels made by the page's own label code, printed through the real print command on
// a private cupsd, and read as the printer prints them: the Zebra ZPL and DYMO
// drivers' jobs decoded back into their 1-bit dots, a PDF printer's job rendered in
// 1 bit at the resolution the queue announces, and the whole label handed to a
// barcode reader.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { By, until } from 'selenium-webdriver';

import { ARTIFACTS, makeAppHome } from './support/app.mjs';
import { startCups } from './support/cups.mjs';
import { startSession } from './support/driver.mjs';
import { inPage, loadPageModules } from './support/page-modules.mjs';
import { waitFor } from './support/wait.mjs';
import { decodeDymoRaster } from './support/dymo.mjs';
import { barcodeRuns, decodeZplGraphic, fromPbm, toPbm } from './support/zpl.mjs';

const run = promisify(execFile);
const ZEBRA = 'drv:///sample.drv/zebra.ppd';

// What each queue prints, and how its job is read back: ZPL and DYMO lines decoded, a
// PDF rendered in 1 bit at the resolution the queue announces (Letter at `render`).
// `sheet`: the job's size in inches. On all but Letter every bar and space is a whole
// number of modules of dots.
const queues = [
  { name: 'zebra-203', read: 'zpl', driver: ZEBRA, options: ['PageSize=w288h432', 'Resolution=203dpi'], sheet: [4, 6] },
  { name: 'zebra-300', read: 'zpl', driver: ZEBRA, options: ['PageSize=w288h432', 'Resolution=300dpi'], sheet: [4, 6] },
  // Its largest label, 2.25 x 7.5 in at 300 dpi, takes the label at 0.5625 times; the
  // driver sends the lines between its margins of 2 points, its dots a third of one
  // off the paper's.
  { name: 'dymo', read: 'dymo', driver: 'drv:///sample.drv/dymo.ppd', options: ['PageSize=w162h540'],
    sheet: [158 / 72, 7.5] },
  // A PDF driver names no resolution of its own; the server then announces 600 dpi.
  { name: 'generic-4x6', read: 'pdf', sheet: [4, 6] },
  // One whose driver names that of the printer behind it.
  { name: 'pdf-203', read: 'pdf', dotsPerInch: 203, sheet: [4, 6] },
  // The label grows from the sheet's top-left corner onto Letter: no longer on dots.
  { name: 'letter', read: 'pdf', driver: 'lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd', render: 300,
    sheet: [8.5, 11], letter: true },
];
const whole = (queue) => !queue.letter;

const address = (name, over = {}) => ({
  name, company: '', address: '100 Elm Street', city: 'Austin', state: 'TX', zipCode: '73301', phone: '512-555-0100',
  ...over,
});
const order = (trackingNumber, shipTo = address('Pat Doe')) => ({
  trackingNumber, serviceType: 'Next Day', shipFrom: address('Main Pharmacy', { company: 'Main Pharmacy' }), shipTo,
  description: 'Cold pack', specialInstructions: 'Side gate', signatureRequired: true, refrigerated: false,
});
const labels = [
  ['3 digits', order('742')],
  ['11 letters, long names', order('QWERTYUIOPA', address('Maximilianus Bartholomaeus Fitzgerald-Worthington',
    { company: 'Northwestern Regional Pharmaceutical Distribution Cooperative' }))],
  ['11 mixed', order('A1B2C3D4E5F')],
  ['20 digits', order('20261216000000000042')],
  ['20 mixed', order('QB20261216000000042X')],
  ['30 letters', order('ABCDEFGHIJKLMNOPQRSTUVWXYZABCD')],
  ['30 mixed', order('1ZX9Y8W7V6U5T4S3R2Q1P0N9M8L7K6')],
  ['20 mixed, refrigerated', { ...order('R2D2C3PO4BB8K2SO1IG8'), refrigerated: true }],
  ['the test print', null],
];

// A Code 128 symbol is 6 runs per character and 7 for the stop, 11 modules per
// character and 13 for the stop: what the driver painted gives back its own module.
function modulesOf(runs) {
  const characters = (runs.length - 7) / 6;
  const module = runs.reduce((a, b) => a + b, 0) / (11 * characters + 13);
  return { characters, module, counts: runs.map((w) => w / module) };
}

describe('labels printed through the print server scan as the printer prints them', () => {
  let home;
  let cups;
  let session;
  const scans = [];

  const completed = async (queue) => (await run('lpstat', ['-W', 'completed', '-o', queue],
    { env: { ...process.env, ...cups.env } })).stdout.split('\n').filter(Boolean).length;

  // The job as the driver wrote it, as a 1-bit PBM file.
  async function printedDots(queue, file) {
    const printed = cups.printedFile(queue.name);
    if (queue.read === 'zpl') {
      await writeFile(`${file}.pbm`, toPbm(decodeZplGraphic(await readFile(printed, 'latin1'))));
    } else if (queue.read === 'dymo') {
      await writeFile(`${file}.pbm`, toPbm(decodeDymoRaster(await readFile(printed))));
    } else {
      await run('pdftoppm', ['-r', String(queue.dpi), '-mono', '-aa', 'no', '-aaVector', 'no', '-singlefile',
        printed, file]);
    }
    return `${file}.pbm`;
  }

  // The job's dots, and what the barcode reader makes of them.
  async function scanned(queue, file) {
    const pbm = await printedDots(queue, file);
    const read = await run('zbarimg', ['-q', '--nodbus', pbm]).then(({ stdout }) => stdout, () => 'NO SCAN');
    return { read: read.trim(), dots: fromPbm(await readFile(pbm)) };
  }

  const printedAll = (count, kind) => waitFor(`the ${kind} printed`, async () =>
    (await Promise.all(queues.map((q) => completed(q.name)))).every((n) => n === count), { timeout: 60_000 });

  before(async () => {
    cups = await startCups();
    for (const q of queues) {
      if (q.driver) await cups.addDriverQueue(q.name, q.driver, q.options);
      else await cups.addQueue(q.name, q.dotsPerInch);
    }
    home = await makeAppHome();
    session = await startSession({ ...home, env: { ...home.env, ...cups.env } }, { logName: 'webdriver-label-scan.log' });
    await session.driver.wait(until.elementLocated(By.css('body')), 15_000);
    await loadPageModules(session.driver, ['settings/app-settings.ts', 'label/index.ts', 'label/label-pdf.ts',
      'shell/bridge.ts']);
    // Each queue read at the resolution the printer list gives the page.
    const listed = await inPage(session.driver, async (m) => (await m.invoke('list_printers')).data);
    for (const queue of queues) queue.dpi = queue.render ?? listed.find((p) => p.name === queue.name).dotsPerInch;

    for (const [i, [kind, data]] of labels.entries()) {
      const printed = await inPage(session.driver, async (m, data, printers) => {
        m.AppSettings.current.location = { company: 'Main Pharmacy', address1: '100 Elm Street', suite: '', city: 'Austin',
          state: 'TX', zipCode: '73301', contact: 'Pat', phoneNumber: '512-555-0100' };
        m.AppSettings.current.printer = { selectedPrinter: '', includeDescription: true, includeSpecialInstructions: true };
        const label = data ?? m.createTestLabel();
        const answers = [];
        for (const printer of printers) answers.push(await m.printLabel(label, { printer }));
        return { trackingNumber: label.trackingNumber, answers };
      }, data, queues.map((q) => q.name));
      assert.equal(printed.thrown, undefined, printed.thrown);
      for (const answer of printed.answers) assert.deepEqual(answer, { status: 'success', data: null }, kind);
      // Each job overwrites its queue's file: read every queue's before the next label.
      await printedAll(i + 1, `${kind} label`);
      for (const queue of queues) {
        const scan = await scanned(queue, join(ARTIFACTS, `label-${queue.name}-${i}`));
        scans.push({ kind, queue, trackingNumber: printed.trackingNumber, ...scan });
      }
    }
  });

  after(async () => {
    await session?.stop();
    await cups?.stop();
    await home?.remove();
  });

  // Readers rebuild a lost cross-reference table from the objects; so does the print command.
  test('a label whose PDF has lost its cross-reference table prints and scans on every queue', async () => {
    const printed = await inPage(session.driver, async (m, printers) => {
      const label = m.createTestLabel();
      const pdf = Array.from(await m.generateLabelPdf(label), (b) => String.fromCharCode(b)).join('');
      const lost = pdf.slice(0, pdf.lastIndexOf('\nxref\n') + 1) + pdf.slice(pdf.lastIndexOf('trailer'));
      const bytes = Uint8Array.from(lost, (c) => c.charCodeAt(0));
      const answers = [];
      for (const printer of printers) answers.push(await m.printPdf(bytes, printer));
      return { trackingNumber: label.trackingNumber, cut: pdf.length - lost.length, answers };
    }, queues.map((q) => q.name));
    assert.equal(printed.thrown, undefined, printed.thrown);
    assert.ok(printed.cut > 100, `${printed.cut} bytes cut`);
    assert.deepEqual(printed.answers, queues.map(() => ({ status: 'success', data: null })));
    await printedAll(labels.length + 1, 'label without its cross-reference table');
    for (const queue of queues) {
      const { read } = await scanned(queue, join(ARTIFACTS, `label-${queue.name}-lost-xref`));
      assert.equal(read, `CODE-128:${printed.trackingNumber}`, queue.name);
    }
  });

  test('every label decodes to its tracking number on every queue', () => {
    const wrong = scans.filter((s) => s.read !== `CODE-128:${s.trackingNumber}`)
      .map((s) => `${s.queue.name} ${s.kind}: ${s.read}`);
    assert.deepEqual(wrong, []);
    assert.equal(scans.length, labels.length * queues.length);
  });

  test('on the label printers every bar and space is a whole number of modules of the printer\'s dots', () => {
    for (const s of scans.filter((x) => whole(x.queue))) {
      const { characters, module, counts } = modulesOf(barcodeRuns(s.dots));
      const what = `${s.queue.name} ${s.kind}`;
      assert.ok(Number.isInteger(characters), `${what}: ${characters} characters`);
      assert.ok(Number.isInteger(module) && module >= 1, `${what}: a module of ${module} dots`);
      assert.deepEqual(counts.filter((c) => ![1, 2, 3, 4].includes(c)), [], what);
    }
  });

  // The ZPL and DYMO jobs are the drivers' own bitmaps at the printer's resolution.
  test('each job is the queue\'s paper at the queue\'s resolution', () => {
    for (const s of scans) {
      const { width, height } = s.dots;
      const [across, down] = s.queue.sheet;
      if (s.queue.dotsPerInch) assert.equal(s.queue.dpi, s.queue.dotsPerInch, `${s.queue.name} announces`);
      assert.ok(Math.abs(width - across * s.queue.dpi) <= 8 && Math.abs(height - down * s.queue.dpi) <= 8,
        `${s.queue.name}: ${width} x ${height} dots`);
    }
  });

  // On Letter the label is enlarged 792/432 times from the sheet's top-left corner until
  // its height meets the sheet's: its frame, 12 points in from the label's left, top and
  // right edges, lands 22 points from the sheet's left and top and 506 from its left.
  test('a Letter queue gets the label fitted from the sheet\'s top-left corner', () => {
    for (const s of scans.filter((x) => x.queue.letter)) {
      const dots = (pt) => (pt * s.queue.dpi) / 72;
      const inked = s.dots.rows.map((row) => [row.indexOf(1), row.lastIndexOf(1)]).filter(([left]) => left >= 0);
      const left = Math.min(...inked.map(([l]) => l));
      const right = Math.max(...inked.map(([, r]) => r)) + 1;
      const top = s.dots.rows.findIndex((row) => row.includes(1));
      for (const [what, got, want] of [['left', left, 22], ['top', top, 22], ['right', right, 506]])
        assert.ok(Math.abs(got - dots(want)) <= dots(1.5), `${s.kind}: ink's ${what} at ${got}, not ${dots(want)}`);
    }
  });
});
