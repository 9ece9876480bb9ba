// The search-and-ship screen in the real window with the custom QR system: a code
// typed at scanner speed fills the form, Create Shipment books one courier order,
// records it, prints one label per package on a private cupsd, and clears.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';

import { ARTIFACTS, IDENTIFIER, makeAppHome, writeStoredSettings } from './support/app.mjs';
import { startCourier } from './support/courier.mjs';
import { startCups } from './support/cups.mjs';
import { startSession } from './support/driver.mjs';
import { startKeyring } from './support/keyring.mjs';
import { byId, choose, clickId, enabled, screenshot, textOf, valueOf, waitForQuietPage, waitForToast } from './support/page.mjs';
import { isRunning } from './support/processes.mjs';
import { waitFor } from './support/wait.mjs';

const run = promisify(execFile);
const PRINTER = 'Label_Printer';
const COURIER_KEY = 'ck_E2E-Direct-Ship-7731';
const QR_SETTINGS = {
  delimiterSelect: '3', verboseLogging: false, uniqueIdentifierPosition: 1, fullNamePosition: 2, addressOnePosition: 3,
  cityPosition: 4, statePosition: 5, zipCodePosition: 6, phonePosition: 7, companyPosition: 8,
};
const code = (zip) => `RX5512|Mara Quill|42 Birch Lane|Austin|TX|${zip}|512-555-0142|`;
const LOCATION = {
  address1: '100 Main St', company: 'Main Street Pharmacy', suite: '', city: 'Austin', state: 'TX',
  zipCode: '73301', contact: 'Ann Lee', phoneNumber: '512-555-0100',
};

describe('search and ship with a custom QR code', () => {
  let home;
  let keyring;
  let courier;
  let cups;
  let session;
  let driver;
  let db;

  const shipments = () => JSON.parse(execFileSync('sqlite3', ['-json', db,
    'SELECT order_id, pharmacy_software, tracking_number, pharmacy_reference FROM shipments'], { encoding: 'utf8' }) || '[]');
  const jobs = async () => (await run('lpstat', ['-W', 'all', '-o', PRINTER], { env: { ...process.env, ...cups.env } }))
    .stdout.split('\n').filter(Boolean).length;
  const orderPosts = (received) => received.filter((r) => r.method === 'POST' && r.path === '/api/Orders');

  // A keyboard-wedge scanner: every key at once into the page, no field focused.
  // Each scan starts from a cleared form, so one test's failure does not carry into
  // the next; the burst waits for a settled page, as a stall would split it.
  async function scanCustomer(text) {
    await clickId(driver, 'clearAll');
    await waitFor('the form to clear', async () => (await valueOf(driver, 'lastName')) === '');
    await waitForQuietPage(driver);
    await driver.executeScript('document.activeElement?.blur()');
    await driver.actions().sendKeys(text).perform();
  }

  before(async () => {
    courier = await startCourier({ log: join(ARTIFACTS, 'direct-ship-courier.log') });
    courier.catalog(
      [
        { ID: 3, Name: 'Same', ServiceLevel: 'Same Day' },
        { ID: 7, Name: 'Early', ServiceLevel: 'Next Day Early' },
      ],
      ['73301'],
    );
    cups = await startCups();
    await cups.addQueue(PRINTER);
    home = await makeAppHome();
    keyring = await startKeyring(home);
    await keyring.store(IDENTIFIER, 'courier-api-key', COURIER_KEY);
    await writeStoredSettings(home, { currentSelection: 'CustomQR', settings: QR_SETTINGS }, {
      courier: { apiUrl: courier.origin, apiKey: '' },
      location: LOCATION,
      printer: { selectedPrinter: PRINTER, includeDescription: false, includeSpecialInstructions: false },
    });
    db = join(home.env.XDG_DATA_HOME, IDENTIFIER, 'verudoraz-evoruduz.db');
    session = await startSession({ ...home, env: { ...home.env, ...cups.env, SSL_CERT_FILE: courier.caFile } },
      { logName: 'webdriver-direct-ship.log' });
    ({ driver } = session);
    await byId(driver, 'barcode_search');
    await waitFor('the service levels', () => courier.received().some((r) => r.path === '/api/PriceSets'));
  });

  after(async () => {
    await session?.stop();
    await keyring?.stop();
    await cups?.stop();
    await courier?.stop();
    await home?.remove();
  });

  test('a scanned code fills the form and its ZIP is checked', async () => {
    await scanCustomer(code('73301'));
    await waitFor('the form to be filled', async () => (await valueOf(driver, 'lastName')) === 'Quill');
    const form = await Promise.all(['firstName', 'lastName', 'address', 'city', 'state', 'zipCode', 'phone', 'company']
      .map((id) => valueOf(driver, id)));
    assert.deepEqual(form, ['Mara', 'Quill', '42 Birch Lane', 'Austin', 'TX', '73301', '512-555-0142', '']);
    assert.equal(await valueOf(driver, 'barcode_search'), '');
    const asked = await waitFor('the ZIP check', () => {
      const paths = courier.received().map((r) => r.path).filter((p) => p.startsWith('/api/ServiceAreas/'));
      return paths.length > 0 && paths;
    });
    assert.deepEqual(asked, ['/api/ServiceAreas/73301']);
    await choose(driver, 'numberOfPackages', '2');
    await screenshot(driver, 'direct-ship-filled');
  });

  test('Create Shipment books one order, records it, prints a label per package and clears', async () => {
    await clickId(driver, 'createShipment');
    await waitForToast(driver, 'Order has been created');
    const posts = orderPosts(courier.received());
    assert.equal(posts.length, 1);
    assert.equal(posts[0].body, JSON.stringify({
      RequestedBy: 'Main Street Pharmacy',
      Description: `This order contains: ${code('73301')}  / `,
      Comments: 'Contains 2 packages. ',
      ReferenceNumber: '',
      PriceSet: 7,
      Refrigerated: false,
      DeclaredValue: 0,
      CollectionLocation: {
        ContactName: 'Ann Lee', CompanyName: 'Main Street Pharmacy', AddressLine1: '100 Main St', AddressLine2: ' ',
        City: 'Austin', State: 'TX', PostalCode: '73301', Country: 'United States', Comments: '', Email: '',
        Phone: '512-555-0100', Category: '', LatitudeLongitude: '',
      },
      DeliveryLocation: {
        ContactName: 'Mara Quill', CompanyName: '', AddressLine1: '42 Birch Lane', AddressLine2: '', City: 'Austin',
        State: 'TX', PostalCode: '73301', Country: 'United States', Comments: '', Email: '', Phone: '512-555-0142',
        Category: '', LatitudeLongitude: '',
      },
      CollectionSignatureRequired: false,
      DeliverySignatureRequired: false,
      SuppressUserNotification: false,
    }));
    assert.deepEqual(shipments(), [
      { order_id: '1001', pharmacy_software: 'CustomQR', tracking_number: 'TRK000001', pharmacy_reference: 'RX5512' },
    ]);
    await waitFor('two label jobs', async () => (await jobs()) === 2);
    assert.equal(await valueOf(driver, 'firstName'), '');
    assert.equal(await valueOf(driver, 'zipCode'), '');
    await screenshot(driver, 'direct-ship-booked');
  });

  test('an unserved ZIP is shown at the field and blocks creation', async () => {
    await scanCustomer(code('99999'));
    await waitForToast(driver, '99999 is not in your service area.');
    await waitFor('the ZIP message', async () => (await textOf(driver, '#zipCode-message')) === '99999 is not in your service area.');
    await clickId(driver, 'createShipment');
    await screenshot(driver, 'direct-ship-unserved-zip');
    assert.equal(orderPosts(courier.received()).length, 0);
    await clickId(driver, 'clearAll');
    await waitFor('the form to clear', async () => (await valueOf(driver, 'zipCode')) === '');
  });

  // The courier keeps the booking's answer past the page's 60 s limit and past the
  // native client's own, three times in one window: each answer comes to a call the
  // page has given up on. WebKit lets go of an idle JavaScript context 10 to 20 s
  // after its last use, which is when a context held wrongly across such a call
  // brought the app down, so the app is watched until well past the last answer.
  test('answers that come after the page gave up are dropped and the app keeps booking', async () => {
    const holds = [75, 130, 75];
    let lastAnswer = 0;
    for (const hold of holds) {
      courier.fault({ method: 'POST', path: '/api/Orders', hold });
      await scanCustomer(code('73301'));
      await waitFor('the form to be filled', async () => (await valueOf(driver, 'lastName')) === 'Quill');
      await clickId(driver, 'createShipment');
      lastAnswer = Math.max(lastAnswer, Date.now() + hold * 1000);
      await waitFor('the order to reach the courier', () => orderPosts(courier.received()).length === 1);
      // An error toast can outlast a round, so the round ends when the screen is free again.
      await waitFor('the page to give up on the courier', () => enabled(driver, 'clearAll'), { timeout: 75_000 });
      await waitForToast(driver, 'The courier did not answer within 60 seconds.');
    }
    await screenshot(driver, 'direct-ship-after-late-answers');
    while (Date.now() < lastAnswer + 25_000) {
      assert.ok(await isRunning(session.appPid), 'the app ended after a late courier answer');
      await sleep(500);
    }
    const before = shipments().length;
    await scanCustomer(code('73301'));
    await waitFor('the form to be filled', async () => (await valueOf(driver, 'lastName')) === 'Quill');
    await clickId(driver, 'createShipment');
    // A booked order clears the form, which the failed rounds never did.
    await waitFor('the booking to finish', async () => (await valueOf(driver, 'lastName')) === '', { timeout: 30_000 });
    await waitForToast(driver, 'Order has been created');
    assert.equal(orderPosts(courier.received()).length, 1);
    const rows = shipments();
    assert.equal(rows.length, before + 1);
    assert.match(rows.at(-1).tracking_number, /^TRK\d{6}$/);
  });

  test('a courier 401 shows its message, books nothing and keeps the form', async () => {
    courier.script({ method: 'POST', path: '/api/Orders', status: 401, body: JSON.stringify({ Message: 'Authorization has been denied for this request.' }), headers: [['Content-Type', 'application/json']] });
    const [rowsBefore, jobsBefore] = [shipments().length, await jobs()];
    await scanCustomer(code('73301'));
    await waitFor('the form to be filled', async () => (await valueOf(driver, 'lastName')) === 'Quill');
    await clickId(driver, 'createShipment');
    await waitForToast(driver, 'Failed to create in courier order: Authorization has been denied for this request.');
    assert.equal(shipments().length, rowsBefore);
    assert.equal(await jobs(), jobsBefore);
    assert.equal(await valueOf(driver, 'firstName'), 'Mara');
    assert.ok(await (await byId(driver, 'createShipment')).isEnabled());
    await screenshot(driver, 'direct-ship-courier-refused');
  });
});
