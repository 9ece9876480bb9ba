// The measuring half of bench/order-board; run through that script.
import { execFileSync } from 'node:child_process';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';

import { IDENTIFIER, makeAppHome, writeStoredSettings } from '../e2e/support/app.mjs';
import { startCourier } from '../e2e/support/courier.mjs';
import { startSession } from '../e2e/support/driver.mjs';
import { startKeyring } from '../e2e/support/keyring.mjs';
import { byId } from '../e2e/support/page.mjs';

const orders = Number(process.argv[2]);
const RUNS = 5;

// Imported rows as the PrimeRx import leaves them; one in ten outside the service area.
const seedSql = (count) => `
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${count})
INSERT INTO prime (order_id, status, description, rx_list, comments, reference_number, price_set_id, price_set_text,
  declared_value, refrigerated, collection_signature_required, delivery_signature_required, suppress_user_notification,
  tracking_number, created_date, delivery_date, notes,
  collection_location_contact_name, collection_location_company_name, collection_location_address_line_1,
  collection_location_address_line_2, collection_location_city, collection_location_state, collection_location_postal_code,
  collection_location_country, collection_location_comments, collection_location_email, collection_location_phone,
  collection_location_category, collection_location_latitude_longitude,
  delivery_location_contact_name, delivery_location_company_name, delivery_location_address_line_1,
  delivery_location_address_line_2, delivery_location_city, delivery_location_state, delivery_location_postal_code,
  delivery_location_country, delivery_location_comments, delivery_location_email, delivery_location_phone,
  delivery_location_category, delivery_location_latitude_longitude)
SELECT 'PX' || (100000 + i), 0, 'The Order Contains: ' || char(10) || 'RX' || i || char(10), 'RX' || i,
  'Leave at the door ' || i, 'PX' || (100000 + i), '3', 'Same Day', '', 0, 0, 0, '', '', '2026-12-15 09:00:00', '', '',
  'Ann Lee', 'Main Street Pharmacy', '100 Main St', '', 'Austin', 'TX', '73301', 'USA', '', '', '512-555-0100', '', '',
  'Patient ' || i, '', i || ' Oak Ave', '', 'Austin', 'TX', CASE WHEN i % 10 = 0 THEN '99999' ELSE '73301' END,
  'USA', '', '', '512-555-' || printf('%04d', i % 10000), '', ''
FROM n;`;

// Runs in the window: from a click on Home until the New tab counts every order and
// its first rows are drawn (two animation frames after they are in the page).
const openBoard = `
  const [count, done] = arguments;
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  const home = [...document.querySelectorAll('header button')].find((b) => b.textContent.trim() === 'Home');
  const started = performance.now();
  home.click();
  (async () => {
    for (;;) {
      const tab = document.getElementById('tab-newOrders');
      if (tab && tab.textContent.includes('(' + count + ')') && document.querySelector('tr[data-order]')) break;
      await frame();
    }
    await frame();
    await frame();
    const elapsed = performance.now() - started;
    await new Promise((r) => setTimeout(r, 500));
    done({ elapsed, rows: document.querySelectorAll('tr[data-order]').length });
  })();`;

// Runs in the window: types the text into the search box a key at a time, each key
// timed until the filtered table is drawn.
const typeSearch = `
  const [text, done] = arguments;
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  const box = document.getElementById('barcode_search');
  (async () => {
    const times = [];
    for (const ch of text) {
      const started = performance.now();
      box.value += ch;
      box.dispatchEvent(new Event('input', { bubbles: true }));
      await frame();
      await frame();
      times.push(performance.now() - started);
    }
    const shown = document.querySelectorAll('tr[data-order]').length;
    box.value = '';
    box.dispatchEvent(new Event('input', { bubbles: true }));
    await frame();
    done({ times, shown });
  })();`;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(0).padStart(5)} ms`;

const courier = await startCourier({ log: join(process.env.ARTIFACTS, 'courier.log') });
courier.catalog([{ ID: 3, Name: 'Same', ServiceLevel: 'Same Day' }, { ID: 7, Name: 'Early', ServiceLevel: 'Next Day Early' }], ['73301']);
const home = await makeAppHome();
const keyring = await startKeyring(home);
await keyring.store(IDENTIFIER, 'courier-api-key', 'ck_bench');
const folder = join(home.home, 'prime-in');
await mkdir(folder, { recursive: true });
await writeStoredSettings(home, {
  currentSelection: 'PrimeRX',
  settings: {
    primeImportPath: folder, primeExportPath: folder, createNewLine: false, verboseLogging: false,
    locationDefaults: { defaultPriceLevelId: '3', defaultPriceLevelString: 'Same Day', refreshRate: 60, deliveryHistory: 7 },
  },
}, { courier: { apiUrl: courier.origin, apiKey: '' } });
const session = await startSession({ ...home, env: { ...home.env, SSL_CERT_FILE: courier.caFile } }, { logName: 'webdriver-bench.log' });
try {
  const { driver } = session;
  await byId(driver, 'tab-newOrders');
  const db = join(home.env.XDG_DATA_HOME, IDENTIFIER, 'verudoraz-evoruduz.db');
  execFileSync('sqlite3', [db, seedSql(orders)]);
  await driver.manage().setTimeouts({ script: 300_000 });

  const opens = [];
  let drawn = 0;
  for (let run = 0; run < RUNS; run++) {
    const settings = (await driver.findElements({ css: 'header button' })).at(-1);
    await settings.click();
    await driver.wait(async () => (await driver.findElements({ id: 'tab-newOrders' })).length === 0, 15_000);
    const { elapsed, rows } = await driver.executeAsyncScript(openBoard, orders);
    opens.push(elapsed);
    drawn = rows;
  }
  // A patient's name typed whole, and an order number that narrows step by step.
  const searches = [];
  for (const text of ['Patient 4321', 'PX10432']) searches.push([text, await driver.executeAsyncScript(typeSearch, text)]);

  console.log(`page: the order board with ${orders} new PrimeRx orders (${RUNS} openings)`);
  console.log(`  Home to the drawn New tab        median ${ms(median(opens))}   max ${ms(Math.max(...opens))}   (${drawn} rows drawn)`);
  for (const [text, { times, shown }] of searches) {
    console.log(`  search "${text}" per keystroke`.padEnd(34) + `median ${ms(median(times))}   max ${ms(Math.max(...times))}   (${shown} rows shown at the end)`);
  }
} finally {
  await session.stop();
  await keyring.stop();
  await home.remove();
  await courier.stop();
}
