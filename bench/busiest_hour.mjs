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

// Runs in the window: counts the toasts that report a booking, and types into the
// search box, each key timed, until told to stop.
const startWatching = `
  const [typed, gap] = arguments;
  ${TIMED_KEY}
  const box = document.getElementById('barcode_search');
  const watch = { booked: 0, keys: [], stop: false };
  window.__busiestHour = watch;
  new MutationObserver((changes) => {
    for (const change of changes)
      for (const node of change.addedNodes)
        if (node.nodeType === 1 && node.matches('[data-sonner-toast]') && /order\\(s\\) created/.test(node.textContent)) watch.booked++;
  }).observe(document.body, { childList: true, subtree: true });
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
    await driver.executeScript(startWatching, TYPED, KEY_GAP_MS);
    const started = process.hrtime.bigint();
    for (let i = 1; i <= orders; i++) {
      // The board shows a page of rows: the first one left is the next to book.
      const create = await driver.findElement({ css: 'tr[data-order] [data-action="create"]' });
      await clickFree(driver, create);
      await waitFor(`order ${i} booked`, () => driver.executeScript('return window.__busiestHour.booked') .then((n) => n >= i),
        { timeout: ORDER_TIMEOUT_MS, interval: 10 });
    }
    await waitForPrinted(orders);
    const elapsed = Number(process.hrtime.bigint() - started) / 1e6;
    const keys = await driver.executeScript('window.__busiestHour.stop = true; return window.__busiestHour.keys');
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
