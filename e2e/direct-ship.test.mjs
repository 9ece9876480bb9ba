// The search-and-ship screen in the real window with the custom QR system: a code
// typed at scanner speed fills the form, Create Shipment books one courier order,
// records it, prints one label per package on a private cupsd, and clears. Then a
// table of courier faults, each on a customer of its own.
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
import { scannerFor } from './support/scanner.mjs';
import { until } from 'selenium-webdriver';

import { byId, choose, clearToasts, clickId, enabled, screenshot, textOf, toasts, valueOf, waitForQuietPage, waitForToast } from './support/page.mjs';
import { isRunning, loadTheMachine } from './support/processes.mjs';
import { waitFor } from './support/wait.mjs';

const run = promisify(execFile);
const PRINTER = 'Label_Printer';
const COURIER_KEY = 'ck_E2E-Direct-Ship-7731';
const QR_SETTINGS = {
  delimiterSelect: '3', verboseLogging: false, uniqueIdentifierPosition: 1, fullNamePosition: 2, addressOnePosition: 3,
  cityPosition: 4, statePosition: 5, zipCodePosition: 6, phonePosition: 7, companyPosition: 8,
};
const code = (zip, rx = 'RX5512', name = 'Mara Quill') => `${rx}|${name}|42 Birch Lane|Austin|TX|${zip}|512-555-0142|`;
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
  const jobs = async (which = 'all') => (await run('lpstat', ['-W', which, '-o', PRINTER], { env: { ...process.env, ...cups.env } }))
    .stdout.split('\n').filter(Boolean).length;
  const orderPosts = (received) => received.filter((r) => r.method === 'POST' && r.path === '/api/Orders');
  const sql = (query) => JSON.parse(execFileSync('sqlite3', ['-json', db, query], { encoding: 'utf8' }) || '[]');
  const attempts = () => sql('SELECT order_ref, customer, courier_order_id FROM courier_attempts ORDER BY id');
  const appSession = (logName) => startSession(
    { ...home, env: { ...home.env, ...cups.env, SSL_CERT_FILE: courier.caFile } }, { logName });

  // A keyboard-wedge scanner's code, no field focused. Each scan starts from a
  // cleared form, so one test's failure does not carry into the next.
  async function scanCustomer(text) {
    await clickId(driver, 'clearAll');
    await waitFor('the form to clear', async () => (await valueOf(driver, 'lastName')) === '');
    await driver.executeScript('document.activeElement?.blur()');
    await scannerFor(driver, session.appPid)(text);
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
    session = await appSession('webdriver-direct-ship.log');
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
    // The label as the print server handed it to the printer, at a label printer's
    // 203 dpi, uncropped: what the courier scans.
    await waitFor('the labels printed', async () => (await jobs('completed')) === 2);
    const label = join(ARTIFACTS, 'label');
    await run('pdftoppm', ['-r', '203', '-png', '-singlefile', cups.printedFile(PRINTER), label]);
    const { stdout: scanned } = await run('zbarimg', ['-q', '--nodbus', `${label}.png`]);
    assert.equal(scanned.trim(), 'CODE-128:TRK000001');
    assert.equal(await valueOf(driver, 'firstName'), '');
    assert.equal(await valueOf(driver, 'zipCode'), '');
    await screenshot(driver, 'direct-ship-booked');
  });

  test('keys typed 80 ms apart, then Enter, on Create Shipment still press it', async () => {
    const rx = 'RX7200';
    await scanCustomer(code('73301', rx, 'Mara Typed'));
    await waitFor('the form to be filled', async () => (await valueOf(driver, 'lastName')) === 'Typed');
    await waitForQuietPage(driver, { quietMs: 600 });
    // The last test's "Order has been created" would otherwise stand for this one's.
    await clearToasts(driver);
    await driver.executeScript("document.getElementById('createShipment').focus()");
    const before = courier.orders().length;
    await scannerFor(driver, session.appPid)('ab', { keyDelayMs: 80 });
    await waitForToast(driver, 'Order has been created');
    assert.equal(courier.orders().length, before + 1);
    assert.equal(courier.orders().at(-1).ContactName, 'Mara Typed');
    // The next test counts the order posts in the courier's log from here on.
    courier.received();
    await screenshot(driver, 'direct-ship-typed-enter');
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

  // A keyboard-wedge scanner's code, spaces and all, as X key events 2 ms apart with an
  // Enter. Wherever the focus is and however busy the page or the machine, it is one
  // input: one search of the whole code, or one extra prescription of it, never a
  // courier order, and nothing of it left over for the next scan.
  test('a scan is one input, wherever the focus and however busy the page or the machine', async () => {
    const extras = () => driver.executeScript(
      "return [...document.querySelectorAll('[data-testid=\"extra-prescription\"]')].map((t) => t.textContent.trim())");
    const lastKeys = (text) => ({ busyAtKey: text.length - 3 });
    // Keys a busy X server stamped late: past the longest gap inside a scan, or past its
    // quiet time from a scanner that ends its codes with Enter.
    const late = (ms) => () => ({ stampedLate: { atKey: 12, ms } });
    // Typed name, then a scan 100 ms later.
    const typedName = () => ({ typedFirst: { text: 'Quinn', keyDelayMs: 150, lastGapMs: 100 } });
    const rows = [
      // [focus, what is scanned: a customer or an extra prescription, scanner, machine loaded]
      [null, 'customer', () => ({}), false],
      [null, 'customer', () => ({ busyAtKey: 12 }), false],
      [null, 'customer', late(70), false],
      [null, 'customer', late(300), false],
      [null, 'customer', () => ({}), true],
      [null, 'customer', () => ({ busyAtKey: 12 }), true],
      ['barcode_search', 'customer', () => ({}), false],
      // The search gives the field the focus back, its text selected: the next scan replaces it.
      ['barcode_search again', 'customer', () => ({}), false],
      ['barcode_search', 'customer', () => ({}), true],
      ['createShipment', 'extra', () => ({}), false],
      ['createShipment', 'extra', () => ({ busyAtKey: 12 }), false],
      ['createShipment', 'extra', lastKeys, false],
      ['createShipment', 'extra', late(70), false],
      ['createShipment', 'extra', late(300), false],
      ['createShipment', 'extra', () => ({}), true],
      ['createShipment', 'extra', () => ({ busyAtKey: 12 }), true],
      ['createShipment', 'extra', lastKeys, true],
      // A person's typing that runs into the scan: the scan is searched alone, and booked
      // with its own reference.
      ['barcode_search', 'customer', typedName, false, 'book'],
      [null, 'customer', typedName, false, 'book'],
    ];
    const scan = scannerFor(driver, session.appPid);
    for (const [index, [focus, scanned, scanner, loaded, book]] of rows.entries()) {
      const name = `Row${index} Quill`;
      const customer = code('73301', `RX81${index}`, name);
      const extra = `RX91${index} Bag 2 of 3`;
      const text = scanned === 'customer' ? customer : extra;
      const row = `row ${index}: focus on ${focus}, ${JSON.stringify(scanner(text))}${loaded ? ', machine loaded' : ''}`;
      if (focus !== 'barcode_search again') {
        await clearToasts(driver);
        if (scanned === 'extra') {
          await scanCustomer(customer);
          await waitFor('the form to be filled', async () => (await valueOf(driver, 'firstName')) === `Row${index}`);
        } else {
          await clickId(driver, 'clearAll');
          await waitFor('the form to clear', async () => (await valueOf(driver, 'lastName')) === '');
        }
        await waitForQuietPage(driver, { quietMs: 600 });
        await driver.executeScript(
          'const id = arguments[0]; id ? document.getElementById(id).focus() : document.activeElement?.blur()', focus);
      }
      courier.received();
      const unload = loaded ? loadTheMachine() : async () => {};
      try {
        await scan(text, scanner(text));
        if (scanned === 'customer') {
          await waitFor(`the form to be filled (${row})`, async () => (await valueOf(driver, 'firstName')) === `Row${index}`);
        } else {
          await waitFor(`the extra prescription (${row})`, async () => (await extras()).length > 0);
        }
        // Past the detector's quiet time, so what a split would make has come.
        await waitForQuietPage(driver, { quietMs: 600 });
      } finally {
        await unload();
      }
      const form = await Promise.all(['firstName', 'lastName', 'address', 'city', 'state', 'zipCode', 'phone']
        .map((id) => valueOf(driver, id)));
      assert.deepEqual(form, [`Row${index}`, 'Quill', '42 Birch Lane', 'Austin', 'TX', '73301', '512-555-0142'], row);
      assert.deepEqual(await extras(), scanned === 'extra' ? [extra] : [], row);
      const received = courier.received();
      const zipChecks = received.filter((r) => r.path.startsWith('/api/ServiceAreas/'));
      assert.equal(zipChecks.length, scanned === 'customer' ? 1 : 0, `one search (${row})`);
      assert.equal(orderPosts(received).length, 0, `no courier order (${row})`);
      const searchField = await valueOf(driver, 'barcode_search');
      assert.equal(searchField, focus?.startsWith('barcode_search') ? customer : '', row);
      await screenshot(driver, book ? `direct-ship-typed-then-scan-${index}` : 'direct-ship-scan-table');
      if (book) {
        await clickId(driver, 'createShipment');
        await waitForToast(driver, 'Order has been created');
        assert.equal(shipments().at(-1).pharmacy_reference, `RX81${index}`, row);
        // One order, and none left in the courier's log for the next test to count.
        assert.equal(orderPosts(courier.received()).length, 1, row);
      }
    }
    await clickId(driver, 'clearAll');
  });

  // The courier keeps the booking's answer past the page's 60 s limit and past the
  // native client's own, three times in one window: each answer comes to a call the
  // page has given up on. WebKit lets go of an idle JavaScript context 10 to 20 s
  // after its last use, which is when a context held wrongly across such a call
  // brought the app down, so the app is watched until well past the last answer.
  test('answers that come after the page gave up are dropped and the app keeps booking', async () => {
    const holds = [75, 130, 75];
    let lastAnswer = 0;
    for (const [round, hold] of holds.entries()) {
      courier.fault('hold', { seconds: hold });
      await scanCustomer(code('73301'));
      await waitFor('the form to be filled', async () => (await valueOf(driver, 'lastName')) === 'Quill');
      await clickId(driver, 'createShipment');
      // Each unanswered round leaves its attempt standing, so the next one asks first.
      if (round > 0) await askedAgain(true);
      lastAnswer = Math.max(lastAnswer, Date.now() + hold * 1000);
      await waitFor('the order to reach the courier', () => orderPosts(courier.received()).length === 1);
      // An error toast can outlast a round, so the round ends when the screen is free again.
      await waitFor('the page to give up on the courier', () => enabled(driver, 'clearAll'), { timeout: 75_000 });
      await answered('The order may already exist at the courier');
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
    await askedAgain(true);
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


  // One row a fault at the courier's order POST; each row ships to a customer of its own,
  // so a standing attempt of one row never asks in another. Counted per row: the orders
  // the courier made, the `shipments` rows, the standing attempts and the label jobs.
  const press = () => clickId(driver, 'createShipment');
  const answered = async (text, timeout = 20_000) =>
    waitFor(`the toast "${text}"`, async () => (await toasts(driver)).some((t) => (typeof text === 'string' ? t.includes(text) : text.test(t))), { timeout });
  async function askedAgain(accept) {
    const alert = await driver.wait(until.alertIsPresent(), 10_000);
    assert.match(await alert.getText(), /^The courier may already have this order from \d\d:\d\d\. Book it again\?$/);
    await (accept ? alert.accept() : alert.dismiss());
  }
  const faults = [
    {
      name: '500', rx: 'RX6001', fault: ['status', { status: 500, message: 'Server is down' }],
      told: 'Failed to create in courier order: Server is down', made: 0, recorded: 0, standing: [],
    },
    {
      name: 'reset before the order is made', rx: 'RX6002', fault: ['reset-before'],
      told: 'The order may already exist at the courier', made: 0, recorded: 0, standing: [null],
    },
    {
      name: 'reset after the order is made, then asked twice: no, then yes', rx: 'RX6003', fault: ['reset-after'],
      told: 'The order may already exist at the courier', made: 1, recorded: 0, standing: [null],
      async then() {
        await waitFor('the notice', async () => /^This order may already be booked at the courier \(attempt at \d\d:\d\d\)\./
          .test(await textOf(driver, '[data-testid="standing-attempt"]') ?? ''));
        await screenshot(driver, 'direct-ship-standing-attempt');
        await press();
        await askedAgain(false);
        await driver.sleep(500);
        assert.equal(courier.orders().length, this.before + 1, 'no second order without a yes');
        await press();
        await askedAgain(true);
        await answered('Order has been created');
        return { made: 2, recorded: 1, standing: [], jobs: 1 };
      },
    },
    {
      name: 'hang 75 s', rx: 'RX6004', fault: ['hold', { seconds: 75 }], wait: 70_000,
      // The page's limit or the native one, whichever ends first: both say the order may exist.
      told: 'The order may already exist at the courier', made: 1, recorded: 0, standing: [null],
    },
    {
      name: '200 without TrackingNumber', rx: 'RX6005', fault: ['no-tracking'],
      told: 'but sent no tracking number, so no label was printed', made: 1, recorded: 0, standing: ['courier'],
    },
    {
      name: 'double click', rx: 'RX6006', act: async () => driver.actions().doubleClick(await byId(driver, 'createShipment')).perform(),
      told: 'Order has been created', made: 1, recorded: 1, standing: [], jobs: 1,
    },
    {
      name: 'Enter twice', rx: 'RX6007',
      async act() {
        await driver.executeScript("document.getElementById('createShipment').focus()");
        // A person's Enters come once the customer is read off the screen; keys within
        // half a second of the scan are taken for the scanner's own.
        await waitForQuietPage(driver, { quietMs: 600 });
        // As X keys, like the scan before them: WebDriver's keys are stamped on another clock.
        await scannerFor(driver, session.appPid)('', { enters: 2, keyDelayMs: 40 });
      },
      told: 'Order has been created', made: 1, recorded: 1, standing: [], jobs: 1,
    },
  ];

  for (const row of faults) {
    test(`courier fault: ${row.name}`, async () => {
      courier.unscript('POST', '/api/Orders');
      const name = `Row ${row.rx}`;
      // What the user is told is read from the toasts, so the last row's are let go first.
      await clearToasts(driver);
      const before = { orders: courier.orders(), shipments: shipments().length, jobs: await jobs() };
      row.before = before.orders.length;
      await scanCustomer(code('73301', row.rx, name));
      await waitFor('the form to be filled', async () => (await valueOf(driver, 'lastName')) === row.rx);
      if (row.fault) courier.fault(...row.fault);
      await (row.act ?? press)();
      await answered(row.told, row.wait);
      // Never a courier order the app keeps no record of, until the user answers yes to a second.
      const recorded = () => new Set(sql('SELECT order_id FROM shipments').map((r) => r.order_id));
      const standingNow = attempts().filter((a) => a.order_ref === row.rx).length;
      for (const order of courier.orders().slice(before.orders.length))
        assert.ok(recorded().has(String(order.ID)) || standingNow > 0, `courier order ${order.ID} unrecorded`);
      const expected = (await row.then?.()) ?? row;
      const made = courier.orders().slice(before.orders.length);
      assert.equal(made.length, expected.made, 'orders the courier made');
      assert.equal(shipments().length - before.shipments, expected.recorded, 'shipments recorded');
      const mine = attempts().filter((a) => a.order_ref === row.rx);
      assert.deepEqual(mine.map((a) => (a.courier_order_id === null ? null : 'courier')), expected.standing, 'standing attempts');
      for (const a of mine) assert.equal(a.customer, `Row ${row.rx}`);
      if (expected.standing[0] === 'courier') assert.equal(mine[0].courier_order_id, String(made[0].ID));
      await waitFor('the label jobs', async () => (await jobs()) - before.jobs === (expected.jobs ?? 0));
      await driver.sleep(300);
      assert.equal((await jobs()) - before.jobs, expected.jobs ?? 0, 'label jobs');
      await screenshot(driver, `direct-ship-fault-${row.rx}`);
    });
  }

  test('courier fault: kill -9 after the courier made the order, then a restart lists it and asks', async () => {
    const rx = 'RX6008';
    const before = { orders: courier.orders().length, shipments: shipments().length, jobs: await jobs() };
    await scanCustomer(code('73301', rx, `Row ${rx}`));
    await waitFor('the form to be filled', async () => (await valueOf(driver, 'lastName')) === rx);
    courier.fault('hold', { seconds: 30 });
    await press();
    await waitFor('the courier to make the order', () => courier.orders().length === before.orders + 1);
    assert.deepEqual(attempts().filter((a) => a.order_ref === rx).length, 1, 'recorded before the answer came');
    process.kill(session.appPid, 'SIGKILL');
    await session.stop();
    session = await appSession('webdriver-direct-ship-restart.log');
    ({ driver } = session);
    await byId(driver, 'barcode_search');
    await answered('The courier may already have these orders, sent without a stored answer:');
    const [listed] = (await toasts(driver)).filter((t) => t.includes('sent without a stored answer'));
    assert.match(listed, new RegExp(`Row ${rx}, ${rx}: attempt at \\d\\d:\\d\\d`));
    assert.match(listed, /Row RX6005, RX6005: booked as courier order \d+ without a tracking number/);
    await screenshot(driver, 'direct-ship-restart-standing');
    await scanCustomer(code('73301', rx, `Row ${rx}`));
    await waitFor('the notice', async () => /may already be booked/.test(await textOf(driver, '[data-testid="standing-attempt"]') ?? ''));
    await press();
    await askedAgain(false);
    await driver.sleep(500);
    assert.equal(courier.orders().length, before.orders + 1);
    assert.equal(shipments().length, before.shipments);
    assert.equal(await jobs(), before.jobs);
  });
});
