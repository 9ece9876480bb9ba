// The measuring half of bench/order-board; run through that script.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';

import { IDENTIFIER, makeAppHome } from '../e2e/support/app.mjs';
import { startCourier } from '../e2e/support/courier.mjs';
import { startSession } from '../e2e/support/driver.mjs';
import { startKeyring } from '../e2e/support/keyring.mjs';
import { byId } from '../e2e/support/page.mjs';
import { TIMED_KEY } from './keystroke.mjs';
import { seedSql, writePrimeSettings } from './prime_orders.mjs';

const counts = process.argv.slice(2).map(Number);
const RUNS = 5;
// A patient's name typed whole, and an order number that narrows step by step.
const SEARCHES = ['Patient 4321', 'PX10432'];

// The two lists measured: the tab that shows them and the table status of their rows.
const LISTS = {
  new: { label: 'New', tab: 'newOrders', status: 0, tracking: "''", delivered: "''" },
  delivered: { label: 'Delivered', tab: 'deliveredOrders', status: 2, tracking: "'TRK' || i", delivered: "'2026-12-15 10:30:00'" },
};

// Runs in the window: from a click on Home until the tab counts every order and its
// first rows are drawn (two animation frames after they are in the page). A tab other
// than the first is chosen as soon as the tab bar is drawn, as a user would.
const openBoard = `
  const [tabId, count, done] = arguments;
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  const home = [...document.querySelectorAll('header button')].find((b) => b.textContent.trim() === 'Home');
  const started = performance.now();
  home.click();
  (async () => {
    for (;;) {
      const tab = document.getElementById('tab-' + tabId);
      if (tab) {
        if (tab.getAttribute('aria-selected') !== 'true') tab.click();
        else if (tab.textContent.includes('(' + count + ')') && document.querySelector('tr[data-order]')) break;
      }
      await frame();
    }
    await frame();
    await frame();
    const elapsed = performance.now() - started;
    await new Promise((r) => setTimeout(r, 500));
    done({ elapsed, rows: document.querySelectorAll('tr[data-order]').length });
  })();`;

// Runs in the window: types the text into the search box a key at a time, each key
// timed until the frame that shows the filtered rows is drawn.
const typeSearch = `
  const [text, done] = arguments;
  ${TIMED_KEY}
  const box = document.getElementById('barcode_search');
  (async () => {
    const times = [];
    for (const ch of text) times.push(await timedKey(box, ch));
    await frame();
    const shown = document.querySelectorAll('tr[data-order]').length;
    clearBox(box);
    await frame();
    done({ times, shown });
  })();`;

// The peer of a keystroke, in the same page: the same records as plain objects, each
// prefix of the text matched case-insensitively against the fields the tab searches.
const plainFilter = `
  const [records, fields, text] = arguments;
  const times = [];
  let shown = 0;
  for (let i = 1; i <= text.length; i++) {
    const started = performance.now();
    const wanted = text.slice(0, i).toLowerCase();
    shown = records.filter((r) => fields.some((f) => String(r[f] ?? '').toLowerCase().includes(wanted))).length;
    times.push(performance.now() - started);
  }
  return { times, shown };`;

// What each tab searches, as the table's columns.
const SEARCHED = {
  new: ['order_id', 'delivery_location_company_name', 'delivery_location_contact_name', 'price_set_text', 'created_date',
    'description', 'comments'],
  delivered: ['order_id', 'delivery_location_company_name', 'delivery_location_contact_name', 'tracking_number',
    'delivery_date'],
};

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(value < 10 ? 1 : 0).padStart(6)} ms`;
const ratio = (ours, peer) => `${(ours / peer).toFixed(1).padStart(5)}x`;

function timed(job) {
  const started = process.hrtime.bigint();
  const result = job();
  return [Number(process.hrtime.bigint() - started) / 1e6, result];
}

const courier = await startCourier({ log: join(process.env.ARTIFACTS, 'courier.log') });
courier.catalog([{ ID: 3, Name: 'Same', ServiceLevel: 'Same Day' }, { ID: 7, Name: 'Early', ServiceLevel: 'Next Day Early' }], ['73301']);

// One app run over `count` orders of one list: openings, searches and their peers.
async function measure(count, name) {
  const list = LISTS[name];
  const home = await makeAppHome();
  const keyring = await startKeyring(home);
  await keyring.store(IDENTIFIER, 'courier-api-key', 'ck_bench');
  await writePrimeSettings(home, courier);
  const session = await startSession({ ...home, env: { ...home.env, SSL_CERT_FILE: courier.caFile } }, { logName: 'webdriver-bench.log' });
  try {
    const { driver } = session;
    await byId(driver, 'tab-newOrders');
    const db = join(home.env.XDG_DATA_HOME, IDENTIFIER, 'verudoraz-evoruduz.db');
    execFileSync('sqlite3', [db, seedSql(count, list)]);
    await driver.manage().setTimeouts({ script: 600_000 });

    const opens = [];
    let drawn = 0;
    for (let run = 0; run < RUNS; run++) {
      const settings = (await driver.findElements({ css: 'header button' })).at(-1);
      await settings.click();
      await driver.wait(async () => (await driver.findElements({ id: 'tab-newOrders' })).length === 0, 15_000);
      const { elapsed, rows } = await driver.executeAsyncScript(openBoard, list.tab, count);
      opens.push(elapsed);
      drawn = rows;
    }
    const query = `SELECT * FROM prime WHERE status = ${list.status}`;
    const reads = [];
    let records = [];
    for (let run = 0; run < RUNS; run++) {
      const [elapsed, json] = timed(() => execFileSync('sqlite3', ['-json', db, query], { encoding: 'utf8', maxBuffer: 1 << 30 }));
      reads.push(elapsed);
      records = JSON.parse(json);
    }
    const searches = [];
    for (const text of SEARCHES) {
      const ours = await driver.executeAsyncScript(typeSearch, text);
      const peer = await driver.executeScript(plainFilter, records, SEARCHED[name], text);
      searches.push({ text, ours, peer });
    }
    return { count, list, opens, drawn, reads, searches };
  } finally {
    await session.stop();
    await keyring.stop();
    await home.remove();
  }
}

try {
  const results = [];
  for (const count of counts) for (const name of Object.keys(LISTS)) results.push(await measure(count, name));
  const load = () => `(load average ${execFileSync('cut', ['-d', ' ', '-f1-3', '/proc/loadavg'], { encoding: 'utf8' }).trim()})`;
  console.log(`page: the order board over PrimeRx orders, ${RUNS} openings each; medians, worst in brackets ${load()}`);
  console.log('  peers: sqlite3 -json reading the same rows whole from the same file; a plain filter over the same records in the page');
  for (const { count, list, opens, drawn, reads, searches } of results) {
    console.log(`  ${count} ${list.label.toLowerCase()} orders`);
    console.log(`    Home to the drawn ${list.label} tab`.padEnd(40) + `${ms(median(opens))} (${ms(Math.max(...opens)).trim()})   `
      + `peer ${ms(median(reads))}   ${ratio(median(opens), median(reads))}   (${drawn} rows drawn)`);
    for (const { text, ours, peer } of searches) {
      console.log(`    search "${text}" per keystroke`.padEnd(40) + `${ms(median(ours.times))} (${ms(Math.max(...ours.times)).trim()})   `
        + `peer ${ms(median(peer.times))}   ${ratio(median(ours.times), Math.max(median(peer.times), 0.1))}   `
        + `(${ours.shown} rows shown, peer found ${peer.shown})`);
    }
  }
  // Growth of the opening with the backlog, against a straight line through the smallest.
  for (const name of Object.keys(LISTS)) {
    const of = results.filter((r) => r.list === LISTS[name]);
    for (const r of of.slice(1)) {
      const grown = median(r.opens) / median(of[0].opens);
      console.log(`  ${LISTS[name].label} tab opening, ${of[0].count} -> ${r.count} orders: ${grown.toFixed(2)}x the time for ${(r.count / of[0].count).toFixed(1)}x the orders`);
    }
  }
} finally {
  await courier.stop();
}
