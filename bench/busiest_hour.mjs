// The measuring half of bench/busiest-hour; run through that script.
import { execFileSync } from 'node:child_process';
import { copyFile, rm } from 'node:fs/promises';
import { join } from 'node:path';

import { IDENTIFIER, makeAppHome } from '../e2e/support/app.mjs';
import { startCourier } from '../e2e/support/courier.mjs';
import { startCups } from '../e2e/support/cups.mjs';
import { startSession } from '../e2e/support/driver.mjs';
import { startKeyring } from '../e2e/support/keyring.mjs';
import { byId, clickFree } from '../e2e/support/page.mjs';
import { waitFor } from '../e2e/support/wait.mjs';
import { TIMED_KEY } from './keystroke.mjs';
import { seedSql, writePrimeSettings } from './prime_orders.mjs';

const orders = Number(process.argv[2]);
const PRINTER = 'Label_Printer';
const NEW = { status: 0, tracking: "''", delivered: "''" };
const BOOKED = { status: 1, tracking: "'TRK' || i", delivered: "''" };
// A user typing a name at a steady pace: every row matches each prefix, so none hides.
const TYPED = 'Patient';
const KEY_GAP_MS = 150;
const ORDER_TIMEOUT_MS = 60_000;
// BUSIEST_HOUR_PROFILE=1: also prints where an order's time goes: each call the page
// makes to the native side (its name, the SQL statement's first words, which name its
// table, its time) and how long the page's thread was busy; with
// BUSIEST_HOUR_PROFILE_ORDER=N also the timeline of the Nth order's calls.
const PROFILE = process.env.BUSIEST_HOUR_PROFILE === '1';

// Runs in the window: counts the toasts that report a booking, presses the rows'
// Create when told to, and types into the search box, each key timed, until told to stop.
const startWatching = `
  const [typed, gap, profile] = arguments;
  if (profile) {
    // Held here: WebKit makes the handler object anew once an unreferenced one is collected.
    const bridge = (window.__bridgeHandler = window.webkit.messageHandlers.bridge);
    const post = bridge.postMessage.bind(bridge);
    const calls = (window.__bridgeCalls = []);
    bridge.postMessage = (message) => {
      const verb = String(JSON.parse(message.args ?? '{}').query ?? '').trim().split(/\\s+/).slice(0, 9).join(' ');
      const call = { cmd: message.cmd + (verb ? ' ' + verb : ''), start: performance.now() };
      calls.push(call);
      const answer = post(message);
      // Every answer arrives as a rejection; this branch must not leave one unhandled.
      const ended = () => (call.end = performance.now());
      answer.then(ended, ended);
      return answer;
    };
    // The page's own thread, busy when a turn of its loop takes long: each stretch
    // of more than 3 ms between two turns, summed.
    const turns = new MessageChannel();
    let last = performance.now();
    window.__pageBusy = 0;
    turns.port1.onmessage = () => {
      const now = performance.now();
      if (now - last > 3) window.__pageBusy += now - last;
      last = now;
      if (!window.__busiestHour.stop) turns.port2.postMessage(0);
    };
    turns.port2.postMessage(0);
  }
  ${TIMED_KEY}
  const box = document.getElementById('barcode_search');
  const watch = { booked: 0, bookedAt: [], clicks: [], keys: [], stop: false };
  window.__busiestHour = watch;
  new MutationObserver((changes) => {
    for (const change of changes)
      for (const node of change.addedNodes)
        if (node.nodeType === 1 && node.matches('[data-toast]') && /order\\(s\\) created/.test(node.textContent)) {
          watch.booked++;
          watch.bookedAt.push(performance.now());
        }
  }).observe(document.body, { childList: true, subtree: true });
  // Books the orders one after the other, each as soon as the board can take the
  // press: the last booking told and the next row's Create enabled again. Pressed
  // here, not over WebDriver, whose round trips per press would be counted as the app's.
  watch.bookAll = (count) => {
    const pressNext = () => {
      if (watch.clicks.length === count || watch.booked < watch.clicks.length) return;
      const create = document.querySelector('tr[data-order] [data-action="create"]');
      if (!create || create.disabled) return;
      watch.clicks.push(performance.now());
      create.click();
    };
    new MutationObserver(pressNext).observe(document.body,
      { childList: true, subtree: true, attributes: true, attributeFilter: ['disabled'] });
    pressNext();
  };
  (async () => {
    while (!watch.stop) {
      for (const ch of typed) {
        if (watch.stop) break;
        watch.keys.push(await timedKey(box, ch));
        await new Promise((r) => setTimeout(r, gap));
      }
      clearBox(box);
    }
    clearBox(box);
  })();`;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const load = () => `load average ${execFileSync('cut', ['-d', ' ', '-f1-3', '/proc/loadavg'], { encoding: 'utf8' }).trim()}`;

const courier = await startCourier({ log: join(process.env.ARTIFACTS, 'courier.log') });
courier.catalog([{ ID: 3, Name: 'Same', ServiceLevel: 'Same Day' }], ['73301', '99999']);
const cups = await startCups();
await cups.addQueue(PRINTER);
const cupsEnv = { ...process.env, ...cups.env };
const lpstat = (which) => execFileSync('lpstat', ['-W', which, '-o', PRINTER], { env: cupsEnv, encoding: 'utf8' })
  .split('\n').filter(Boolean).length;
const waitForPrinted = (count) =>
  waitFor(`${count} printed labels`, () => lpstat('completed') >= count, { timeout: ORDER_TIMEOUT_MS * 2 });

// Per order: each kind of call's summed time and count, and the page's own time
// between the click and the last answer that no call covers.
function printProfile(calls, clicks, toasts, pageBusy, labels) {
  const byKind = new Map();
  let covered = 0;
  let span = 0;
  clicks.forEach((click, i) => {
    const next = clicks[i + 1] ?? Infinity;
    const mine = calls.filter((c) => c.start >= click && c.start < next && c.end !== undefined);
    if (mine.length === 0) return;
    const end = Math.max(...mine.map((c) => c.end));
    span += end - click;
    let reach = click;
    for (const c of mine) {
      const kind = byKind.get(c.cmd) ?? { ms: 0, count: 0 };
      kind.ms += c.end - c.start;
      kind.count++;
      byKind.set(c.cmd, kind);
      covered += Math.max(0, c.end - Math.max(c.start, reach));
      reach = Math.max(reach, c.end);
    }
  });
  const n = clicks.length;
  if (process.env.BUSIEST_HOUR_PROFILE_ORDER) {
    const at = Number(process.env.BUSIEST_HOUR_PROFILE_ORDER);
    for (const c of calls.filter((c) => c.start >= clicks[at] && c.start < clicks[at + 1]))
      console.log(`    ${(c.start - clicks[at]).toFixed(0).padStart(6)} ${(c.end - clicks[at]).toFixed(0).padStart(6)} ${c.cmd}`);
    console.log(`    toast ${(toasts[at] - clicks[at]).toFixed(0)}, next click ${(clicks[at + 1] - clicks[at]).toFixed(0)}`);
  }
  const toToast = toasts.reduce((sum, at, i) => sum + at - clicks[i], 0) / n;
  const cycle = (clicks.at(-1) - clicks[0]) / (n - 1);
  console.log(`profile, per order: ${cycle.toFixed(1)} ms from a click to the next, ${toToast.toFixed(1)} ms to its toast`);
  console.log(`  ${(span / n).toFixed(1)} ms from the click to the last answer`);
  console.log(`  ${(pageBusy / n).toFixed(1)} ms an order the page's thread was busy (turns of over 3 ms)`);
  for (const [cmd, { ms, count }] of [...byKind].sort((a, b) => b[1].ms - a[1].ms))
    console.log(`  ${cmd.padEnd(44)} ${(ms / n).toFixed(1).padStart(7)} ms  x${(count / n).toFixed(1)}`);
  console.log(`  ${'the page between calls'.padEnd(44)} ${((span - covered) / n).toFixed(1).padStart(7)} ms`);
  if (labels.error) console.log(`  the label's making could not be timed: ${labels.error}`);
  else console.log(`  of which a label's PDF (${(labels.bytes / 1024).toFixed(0)} KiB) ${labels.making.toFixed(1)} ms to make, `
    + `${labels.wire.toFixed(1)} ms as the bridge's number list`);
}

// Runs in the window once the run is over: the label module the run loaded, timed
// making a label like the run's and turning it into what the bridge carries.
const timeLabelMaking = `
  const done = arguments[arguments.length - 1];
  (async () => {
    const url = [...performance.getEntriesByType('resource').map((e) => e.name), ...[...document.querySelectorAll('link')].map((l) => l.href)]
      .find((n) => /label-pdf[^/]*\\.js$/.test(n));
    const { generateLabelPdf } = await import(url);
    const address = { name: 'Patient 1', company: '', address: '1 Oak Ave', city: 'Austin', state: 'TX', zipCode: '73301', phone: '512-555-0001' };
    const label = { trackingNumber: 'TRK1', serviceType: 'Same Day', shipFrom: { ...address, company: 'Main Street Pharmacy' },
      shipTo: address, description: '', specialInstructions: '', signatureRequired: false, refrigerated: false };
    const count = 10;
    let making = 0, wire = 0, bytes = 0;
    for (let i = 0; i < count; i++) {
      const started = performance.now();
      const pdf = await generateLabelPdf({ ...label, trackingNumber: 'TRK' + i }, {});
      const made = performance.now();
      JSON.stringify({ pdfBytes: Array.from(pdf) });
      wire += performance.now() - made;
      making += made - started;
      bytes += pdf.length;
    }
    return { making: making / count, wire: wire / count, bytes: bytes / count };
  })().then(done, (err) => done({ error: String(err) }));`;

// The board's run: every order booked from its row in turn. Answers the time taken,
// the keystrokes timed meanwhile, what the app posted and the database it wrote.
async function appRun(home) {
  await writePrimeSettings(home, courier, {
    location: {
      address1: '100 Main St', company: 'Main Street Pharmacy', suite: '', city: 'Austin', state: 'TX',
      zipCode: '73301', contact: 'Ann Lee', phoneNumber: '512-555-0100',
    },
    printer: { selectedPrinter: PRINTER, includeDescription: false, includeSpecialInstructions: false },
  });
  const session = await startSession({ ...home, env: { ...home.env, ...cups.env, SSL_CERT_FILE: courier.caFile } },
    { logName: 'webdriver-busiest-hour.log' });
  try {
    const { driver } = session;
    await byId(driver, 'tab-newOrders');
    const db = join(home.env.XDG_DATA_HOME, IDENTIFIER, 'verudoraz-evoruduz.db');
    execFileSync('sqlite3', [db, seedSql(orders, NEW)]);
    // Away and back, so the board reads the orders just put in.
    await clickFree(driver, (await driver.findElements({ css: 'header button' })).at(-1));
    await driver.wait(async () => (await driver.findElements({ id: 'tab-newOrders' })).length === 0, 15_000);
    await clickFree(driver, await driver.findElement({ xpath: "//header//button[normalize-space()='Home']" }));
    await waitFor('the new orders', async () => (await driver.executeScript(
      "return document.getElementById('tab-newOrders')?.textContent ?? ''")).includes(`(${orders})`), { timeout: ORDER_TIMEOUT_MS });
    courier.received();
    await driver.executeScript(startWatching, TYPED, KEY_GAP_MS, PROFILE);
    const started = process.hrtime.bigint();
    // The board shows a page of rows: the first one left is the next to book.
    await driver.executeScript('window.__busiestHour.bookAll(arguments[0])', orders);
    await waitFor(`${orders} orders booked`, () => driver.executeScript('return window.__busiestHour.booked').then((n) => n >= orders),
      { timeout: ORDER_TIMEOUT_MS * orders, interval: 50 });
    await waitForPrinted(orders);
    const elapsed = Number(process.hrtime.bigint() - started) / 1e6;
    const keys = await driver.executeScript('window.__busiestHour.stop = true; return window.__busiestHour.keys');
    if (PROFILE) printProfile(...await driver.executeScript(
      'return [window.__bridgeCalls, window.__busiestHour.clicks, window.__busiestHour.bookedAt, window.__pageBusy]'),
      await driver.executeAsyncScript(timeLabelMaking));
    const posts = courier.received().filter((r) => r.method === 'POST' && r.path === '/api/Orders');
    if (posts.length !== orders) throw new Error(`the app posted ${posts.length} orders, not ${orders}`);
    return { elapsed, keys, posts, db };
  } finally {
    await session.stop();
  }
}

// The same steps by hand: the app's own order bodies and headers posted with curl,
// the booked row inserted with sqlite3 into a copy of the app's database emptied of orders, the
// label the printer got sent again with lp. Answers the time taken.
function peerRun(posts, emptyDb, label, jobsBefore) {
  const started = process.hrtime.bigint();
  posts.forEach((post, index) => {
    const headers = post.headers.filter(([name]) => !/^(host|content-length|connection)$/i.test(name))
      .flatMap(([name, value]) => ['-H', `${name}: ${value}`]);
    execFileSync('curl', ['-sS', '-o', '/dev/null', '--fail', '--cacert', courier.caFile, '-X', 'POST', ...headers,
      '--data-binary', post.body, `${courier.origin}/api/Orders`]);
    execFileSync('sqlite3', [emptyDb, seedSql(1, BOOKED, index + 1)]);
    execFileSync('lp', ['-d', PRINTER, label], { env: cupsEnv, stdio: 'ignore' });
  });
  return waitForPrinted(jobsBefore + posts.length).then(() => Number(process.hrtime.bigint() - started) / 1e6);
}

const home = await makeAppHome();
const keyring = await startKeyring(home);
try {
  await keyring.store(IDENTIFIER, 'courier-api-key', 'ck_bench');
  const appLoad = load();
  const ours = await appRun(home);
  // The label as the printer got it, before a later job overwrites it.
  const label = join(home.home, 'label.pdf');
  await copyFile(cups.printedFile(PRINTER), label);
  const emptyDb = join(home.home, 'peer.db');
  execFileSync('sqlite3', [ours.db, `VACUUM INTO '${emptyDb}'`]);
  execFileSync('sqlite3', [emptyDb, 'DELETE FROM prime']);
  const peerLoad = load();
  const peer = await peerRun(ours.posts, emptyDb, label, lpstat('completed'));
  await rm(emptyDb);
  const per = (ms) => `${(ms / orders).toFixed(0).padStart(5)} ms per order`;
  console.log(`busiest hour: ${orders} new orders booked, recorded and printed one after the other`);
  console.log(`  app, each from its row's Create     ${per(ours.elapsed)}   (${appLoad})`);
  console.log(`  peer, curl + sqlite3 + lp           ${per(peer)}   (${peerLoad})`);
  console.log(`  ratio to the peer                   ${(ours.elapsed / peer).toFixed(2)}x`);
  console.log(`  search keystroke during the run     ${median(ours.keys).toFixed(1)} ms median `
    + `(worst ${Math.max(...ours.keys).toFixed(0)} ms, ${ours.keys.length} keys)`);
} finally {
  await keyring.stop();
  await home.remove();
  await cups.stop();
  await courier.stop();
}
