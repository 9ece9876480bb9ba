// The order board in the real window, against the real backend, the courier
// stand-in and a private cupsd: an order file dropped into the pharmacy's folder
// appears on the New tab, is booked and printed, is reported delivered by a sync
// (with its export line or payment file), and a canceled order is cleared.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, execFileSync, spawn } from 'node:child_process';
import { mkdir, open, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { By, Key, until } from 'selenium-webdriver';

import { ARTIFACTS, IDENTIFIER, makeAppHome, writeStoredSettings } from './support/app.mjs';
import { startCourier } from './support/courier.mjs';
import { startCups } from './support/cups.mjs';
import { startSession } from './support/driver.mjs';
import { startKeyring } from './support/keyring.mjs';
import { byId, clearToasts, clickFree, clickId, screenshot, textOf, toasts, waitForToast } from './support/page.mjs';
import { waitFor } from './support/wait.mjs';

const run = promisify(execFile);
const PRINTER = 'Label_Printer';
const COURIER_KEY = 'ck_E2E-Order-Board-4410';
const LOCATION = {
  address1: '100 Main St', company: 'Main Street Pharmacy', suite: '', city: 'Austin', state: 'TX',
  zipCode: '73301', contact: 'Ann Lee', phoneNumber: '512-555-0100',
};
const DEFAULTS = { defaultPriceLevelId: '3', defaultPriceLevelString: 'Same Day', refreshRate: 1, deliveryHistory: 7 };
const PRICE_SETS = [
  { ID: 3, Name: 'Same', ServiceLevel: 'Same Day' },
  { ID: 7, Name: 'Early', ServiceLevel: 'Next Day Early' },
];

// What the courier answers about a booked order once it is delivered.
const deliveredAnswer = (tracking) => JSON.stringify({
  ID: `c-${tracking}`, TrackingNumber: tracking, StatusCode: 3, VpodDownload: null,
  StatusUpdates: [{ Date: '2026-12-15T10:30:00', Description: 'Delivered', Exception: false, LocalTime: '10:30' }],
});

let courier;
let cups;
before(async () => {
  courier = await startCourier({ log: join(ARTIFACTS, 'order-board-courier.log') });
  courier.catalog(PRICE_SETS, ['73301']);
  cups = await startCups();
  await cups.addQueue(PRINTER);
});
after(async () => {
  await cups?.stop();
  await courier?.stop();
});

const jobs = async () => (await run('lpstat', ['-W', 'all', '-o', PRINTER], { env: { ...process.env, ...cups.env } }))
  .stdout.split('\n').filter(Boolean).length;
const orderPosts = (received) => received.filter((r) => r.method === 'POST' && r.path === '/api/Orders');

// One app run of a board system: its folders, settings, keyring and window.
async function openBoard(pharmacy, name) {
  const home = await makeAppHome();
  const keyring = await startKeyring(home);
  await keyring.store(IDENTIFIER, 'courier-api-key', COURIER_KEY);
  const folders = await pharmacy.folders(home.home);
  await writeStoredSettings(home, { currentSelection: pharmacy.system, settings: pharmacy.settings(folders) }, {
    courier: { apiUrl: courier.origin, apiKey: '' },
    location: LOCATION,
    printer: { selectedPrinter: PRINTER, includeDescription: false, includeSpecialInstructions: false },
  });
  const db = join(home.env.XDG_DATA_HOME, IDENTIFIER, 'verudoraz-evoruduz.db');
  const app = {
    home, keyring, folders, db,
    sql: (query) => JSON.parse(execFileSync('sqlite3', ['-json', db, query], { encoding: 'utf8' }) || '[]'),
    /** Starts the window (again, after a kill) on the same home. */
    async open(logName) {
      app.session = await startSession({ ...home, env: { ...home.env, ...cups.env, SSL_CERT_FILE: courier.caFile } },
        { logName });
      app.driver = app.session.driver;
      await byId(app.driver, 'tab-newOrders');
    },
    async close() {
      await app.session.stop();
      await keyring.stop();
      await home.remove();
    },
  };
  await app.open(`webdriver-${name}.log`);
  return app;
}

const rowIds = (driver) => driver.executeScript(
  "return [...document.querySelectorAll('tr[data-order]')].map((r) => r.dataset.order)");
const tabLabels = (driver) => driver.executeScript(
  "return [...document.querySelectorAll('[role=\"tab\"]')].map((t) => t.textContent.trim())");
const clickIn = async (driver, id, action) =>
  clickFree(driver, await driver.findElement(By.css(`tr[data-order="${id}"] [data-action="${action}"]`)));
async function showTab(driver, tab) {
  await clickId(driver, `tab-${tab}`);
  await waitFor(`the ${tab} tab`, async () => (await driver.executeScript(
    `return document.getElementById('tab-${tab}').getAttribute('aria-selected')`)) === 'true');
  // The tabs fade over 0.3 s in all.
  await driver.sleep(400);
}
const waitForRow = (driver, id, what) => waitFor(what, async () => (await rowIds(driver)).includes(id), { timeout: 20_000 });

// The road every board system takes; `pharmacy` says how its orders come in and go out.
function boardRoad(pharmacy) {
  describe(`the order board for ${pharmacy.system}`, () => {
    let app;
    before(async () => {
      app = await openBoard(pharmacy, `order-board-${pharmacy.tag}`);
      courier.received();
    });
    after(async () => app?.close());

    test('an order file dropped into the folder appears on the New tab without a reload', async () => {
      const { driver } = app;
      await waitFor('the empty New tab', async () => (await textOf(driver, 'tbody')) === 'No new orders');
      await pharmacy.drop(app.folders);
      await waitForRow(driver, pharmacy.booked, 'the imported order to show');
      await waitForRow(driver, pharmacy.canceled, 'the second imported order to show');
      assert.deepEqual(await tabLabels(driver),
        ['New Orders (2)', 'In Progress Orders (0)', 'Delivered Orders (0)', 'Canceled Orders (0)']);
      await screenshot(driver, `order-board-${pharmacy.tag}-new`);
      await clickIn(driver, pharmacy.booked, 'edit');
      const update = await byId(driver, `update-${pharmacy.booked}`);
      // The whole editor, down to its buttons.
      await driver.executeScript("arguments[0].scrollIntoView({ block: 'end' })", update);
      await screenshot(driver, `order-board-${pharmacy.tag}-editor`);
      await clickId(driver, `close-${pharmacy.booked}`);
    });

    test('Create books the board order, moves it to In Progress with its tracking number and prints one label', async () => {
      const { driver } = app;
      const jobsBefore = await jobs();
      await clickIn(driver, pharmacy.booked, 'create');
      await waitForToast(driver, '1 order(s) created');
      const posts = orderPosts(courier.received());
      assert.equal(posts.length, 1);
      assert.deepEqual(JSON.parse(posts[0].body), pharmacy.courierOrder);
      assert.equal(posts[0].body, JSON.stringify(pharmacy.courierOrder));
      const [stored] = app.sql(`SELECT status, tracking_number FROM ${pharmacy.table} WHERE ${pharmacy.key} = '${pharmacy.booked}'`);
      assert.equal(stored.status, 1);
      assert.match(stored.tracking_number, /^TRK\d{6}$/);
      app.tracking = stored.tracking_number;
      await waitFor('one label job', async () => (await jobs()) === jobsBefore + 1, { timeout: 20_000 });
      await showTab(driver, 'inProgressOrders');
      await waitForRow(driver, pharmacy.booked, 'the booked order on In Progress');
      assert.match(await textOf(driver, `tr[data-order="${pharmacy.booked}"]`), new RegExp(app.tracking));
      await screenshot(driver, `order-board-${pharmacy.tag}-in-progress`);
    });

    test('a sync with the courier reporting it delivered moves it to Delivered and writes its file', async () => {
      const { driver } = app;
      courier.script({ method: 'GET', path: `/api/Orders/${app.tracking}`, status: 200, body: deliveredAnswer(app.tracking),
        headers: [['Content-Type', 'application/json']] });
      await showTab(driver, 'deliveredOrders');
      await clickId(driver, 'syncOrders');
      await waitForToast(driver, 'Starting to sync data...');
      await waitForRow(driver, pharmacy.booked, 'the delivered order on Delivered');
      assert.deepEqual((await tabLabels(driver)).slice(1, 3), ['In Progress Orders (0)', 'Delivered Orders (1)']);
      assert.deepEqual(app.sql(`SELECT status FROM ${pharmacy.table} WHERE ${pharmacy.key} = '${pharmacy.booked}'`), [{ status: 2 }]);
      await pharmacy.checkDeliveredFile(app.folders, app.tracking);
      await screenshot(driver, `order-board-${pharmacy.tag}-delivered`);
    });

    test('cancel then clear empties the Canceled tab', async () => {
      const { driver } = app;
      await showTab(driver, 'newOrders');
      await clickIn(driver, pharmacy.canceled, 'cancel');
      await waitForToast(driver, `Order number ${pharmacy.canceled} successfully cancelled`);
      // The toasts stack over the corner where Clear sits, and unfold over it when the
      // pointer comes near: the press would land on them.
      await clearToasts(driver);
      await showTab(driver, 'canceledOrders');
      await waitForRow(driver, pharmacy.canceled, 'the canceled order on Canceled');
      await screenshot(driver, `order-board-${pharmacy.tag}-canceled`);
      await clickId(driver, 'clearCanceled');
      await waitForToast(driver, 'Canceled orders cleared');
      await waitFor('the empty Canceled tab', async () => (await textOf(driver, 'tbody')) === 'No canceled orders');
      assert.deepEqual(app.sql(`SELECT ${pharmacy.key} FROM ${pharmacy.table} WHERE status = -1`), []);
      assert.equal(orderPosts(courier.received()).length, 0);
    });
  });
}

// The pickup location as the imports fill it from the settings, with the comments the courier gets.
const pickup = (comments) => ({
  ContactName: 'Ann Lee', CompanyName: 'Main Street Pharmacy', AddressLine1: '100 Main St', AddressLine2: '',
  City: 'Austin', State: 'TX', PostalCode: '73301', Country: 'USA', Comments: comments, Email: '', Phone: '512-555-0100',
  Category: '', LatitudeLongitude: '',
});

const primeRx = {
  system: 'PrimeRX',
  tag: 'prime',
  table: 'prime',
  key: 'order_id',
  booked: 'PX1001',
  canceled: 'PX1002',
  async folders(root) {
    const folders = { in: join(root, 'prime-in'), out: join(root, 'prime-out') };
    for (const f of Object.values(folders)) await mkdir(f, { recursive: true });
    return folders;
  },
  settings: (f) => ({ primeImportPath: f.in, primeExportPath: f.out, createNewLine: false, verboseLogging: true, locationDefaults: DEFAULTS }),
  drop: (f) => writeFile(join(f.in, 'import.csv'), [
    'OrderID,FirstName,LastName,Add1,Add2,State,City,ZipCode,RxList,RxCount,PhoneNum,Notes',
    'PX1001,Mara,Quill,42 Birch Lane,Apt 3,TX,Austin,73301,RX11/RX12,2,512-555-0142,Leave at the back door',
    'PX1002,Tom,Reed,7 Elm St,,TX,Austin,73301,RX21,1,512-555-0177,',
    '',
  ].join('\n')),
  courierOrder: {
    RequestedBy: 'Main Street Pharmacy',
    Description: 'The Order Contains: \nRX11\nRX12\n',
    Comments: 'Leave at the back door',
    ReferenceNumber: 'PX1001',
    PriceSet: '3',
    Refrigerated: false,
    DeclaredValue: 0,
    CollectionLocation: pickup('Leave at the back door'),
    DeliveryLocation: {
      ContactName: 'Mara Quill', CompanyName: '', AddressLine1: '42 Birch Lane', AddressLine2: 'Apt 3', City: 'Austin',
      State: 'TX', PostalCode: '73301', Country: 'USA', Comments: 'Leave at the back door', Email: '', Phone: '512-555-0142',
      Category: '', LatitudeLongitude: '',
    },
    CollectionSignatureRequired: false,
    DeliverySignatureRequired: false,
    SuppressUserNotification: false,
  },
  async checkDeliveredFile(f, tracking) {
    const text = await waitFor('the export line', () => readFile(join(f.out, 'export.csv'), 'utf8').catch(() => ''));
    assert.match(text, new RegExp(`^PX1001,${tracking},[^\n]+\n$`));
  },
};
boardRoad(primeRx);

// An order whose id holds a line break can never have its export line: the courier
// reports it delivered at every sync, and the staff are told once.
describe('the order board for PrimeRX with an order export.csv cannot take', () => {
  let app;
  before(async () => {
    app = await openBoard(primeRx, 'order-board-prime-refused');
    app.sql("INSERT INTO prime (order_id, tracking_number, status) VALUES ('PX' || char(10) || '77', 'TRK-LB77', 1)");
    courier.script({ method: 'GET', path: '/api/Orders/TRK-LB77', status: 200, body: deliveredAnswer('TRK-LB77'),
      headers: [['Content-Type', 'application/json']] });
    courier.received();
  });
  after(async () => app?.close());

  test('two syncs: one notice, the order still in progress, no export line', async () => {
    const { driver } = app;
    const notice = 'Order "PX\\n77" was delivered, but it cannot be written to export.csv: the order id holds a line break.';
    await showTab(driver, 'deliveredOrders');
    for (let sync = 1; sync <= 2; sync++) {
      if (sync === 1) await clickId(driver, 'syncOrders');
      else {
        // The notice, which stays, lies over the top of Sync: pressed from the keyboard.
        await driver.executeScript('arguments[0].focus()', await byId(driver, 'syncOrders'));
        await driver.actions().sendKeys(Key.ENTER).perform();
      }
      // The pass sends its events before its clean-up, which it logs.
      await waitFor(`sync ${sync} to end`, async () =>
        (await app.home.readLog()).split('PrimeRX poller: removed ').length > sync, { timeout: 20_000 });
      if (sync === 1) await waitForToast(driver, notice);
    }
    // The notice stays until closed; the two sync toasts go by themselves.
    const shown = await waitFor('the sync toasts to go', async () => {
      const texts = await toasts(driver);
      return texts.length === 1 && texts;
    }, { timeout: 20_000 });
    assert.match(shown[0], /^Order "PX\\n77" was delivered/);
    await screenshot(driver, 'order-board-prime-export-refused');
    assert.deepEqual(app.sql("SELECT status FROM prime WHERE tracking_number = 'TRK-LB77'"), [{ status: 1 }]);
    assert.equal(await readFile(join(app.folders.out, 'export.csv'), 'utf8').catch(() => ''), '');
  });
});

const alerts = (driver) => driver.executeScript(
  "return [...document.querySelectorAll('main [role=\"alert\"]')].map((a) => a.textContent.trim())");
const countedTabs = async (driver) => (await tabLabels(driver)).filter((label) => /\(\d+\)$/.test(label));

// A damaged table is said in words, never shown as a board with no orders.
describe('the order board for PrimeRX on a damaged table', () => {
  let app;
  before(async () => {
    app = await openBoard(primeRx, 'order-board-prime-damaged');
    app.sql(`WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
      INSERT INTO prime (order_id, status, description) SELECT 'PX' || i, 0, 'Items ' || i FROM n`);
    await app.session.stop();
    app.sql('PRAGMA wal_checkpoint(TRUNCATE)');
    const [{ page_size: pageSize }] = app.sql('PRAGMA page_size');
    const [{ rootpage }] = app.sql("SELECT rootpage FROM sqlite_schema WHERE name = 'prime'");
    const handle = await open(app.db, 'r+');
    await handle.write(Buffer.alloc(pageSize, 0xa5), 0, pageSize, (rootpage - 1) * pageSize);
    await handle.close();
    await app.open('webdriver-order-board-prime-damaged-2.log');
  });
  after(async () => app?.close());

  test('the board says it could not read its orders, and counts none', async () => {
    const { driver } = app;
    const shown = await waitFor('the read failure', async () => {
      const texts = await alerts(driver);
      return texts.length > 0 && texts;
    }, { timeout: 20_000 });
    assert.deepEqual(shown, ['The orders could not be read: database error: database disk image is malformed']);
    assert.deepEqual(await countedTabs(driver), []);
    assert.equal(await driver.executeScript("return document.querySelector('tbody')"), null);
    await screenshot(driver, 'order-board-prime-damaged');
  });
});

// import.csv with a row the pharmacy system cut short is refused at every run: the
// board says so until a corrected file comes in.
describe('the order board for PrimeRX with an import.csv it cannot read', () => {
  const header = 'OrderID,FirstName,LastName,Add1,Add2,State,City,ZipCode,RxList,RxCount,PhoneNum,Notes';
  const rowOf = (id) => `${id},Mara,Quill,42 Birch Lane,,TX,Austin,73301,RX11,1,512-555-0142,`;
  const notice = 'import.csv cannot be read: CSV error: record 2 (line: 3, byte: 156): found record with 4 fields, '
    + 'but the previous record has 12 fields. New orders wait until it is corrected.';
  let app;
  before(async () => {
    app = await openBoard(primeRx, 'order-board-prime-unreadable');
  });
  after(async () => app?.close());

  test('a standing notice while the file is refused, also on a board opened later; gone once it is corrected', async () => {
    const { driver } = app;
    const file = join(app.folders.in, 'import.csv');
    await writeFile(file, [header, rowOf('PX5001'), '97/RX697B,2,512-555-0697,note 697 end', ''].join('\n'));
    await waitFor('the refusal notice', async () => (await alerts(driver)).includes(notice), { timeout: 20_000 });
    // The page is loaded afresh: the notice is read back, not only heard.
    await driver.navigate().refresh();
    await byId(driver, 'tab-newOrders');
    await waitFor('the notice on the board opened again', async () => (await alerts(driver)).includes(notice),
      { timeout: 20_000 });
    assert.deepEqual(await tabLabels(driver),
      ['New Orders (0)', 'In Progress Orders (0)', 'Delivered Orders (0)', 'Canceled Orders (0)']);
    await screenshot(driver, 'order-board-prime-import-refused');

    await writeFile(file, [header, rowOf('PX5001'), rowOf('PX5002'), ''].join('\n'));
    await waitForRow(driver, 'PX5002', 'the corrected file\'s orders to show');
    await waitFor('the notice to go', async () => (await alerts(driver)).length === 0, { timeout: 20_000 });
    assert.deepEqual(await rowIds(driver), ['PX5001', 'PX5002']);
    assert.equal((await app.home.readLog()).split(' cannot be read: CSV error').length, 2, 'said once in the log');
    await screenshot(driver, 'order-board-prime-import-taken');
  });
});

// A ComputerRx order file: one line per item, the delivery address on each.
const tabLine = (ticket, rx, name, address, declared) =>
  ['H', ticket, rx, 'AMOXICILLIN 500MG, CAPSULE', 'MARA QUILL', '', '', '', '', name, address, '', 'Austin', 'TX', '73301', declared].join('\t');
// LORD.txt: the ticket, its customer at 2 and its payment amount at 24, 30 fields.
const lordRecord = (ticket, customer, amount) =>
  [ticket, 'x', customer, ...Array.from({ length: 27 }, (_, i) => (i + 3 === 24 ? amount : `f${i + 3}`))].join('\t');

boardRoad({
  system: 'ComputerRX',
  tag: 'computer',
  table: 'computer',
  key: 'ticket_number',
  booked: 'T2001',
  canceled: 'T2002',
  async folders(root) {
    const folders = { io: join(root, 'crx-io'), data: join(root, 'crx-data') };
    for (const f of Object.values(folders)) await mkdir(f, { recursive: true });
    await writeFile(join(folders.data, 'LORD.txt'), [lordRecord('T2001', 'C77', '18.40'), lordRecord('T2002', 'C78', '9.10'), ''].join('\r\n'));
    await writeFile(join(folders.data, 'LCUSTOMER.txt'), ['C77\tn\tn\tn\tn\tn\tn\t512-555-0142', 'C78\tn\tn\tn\tn\tn\tn\t512-555-0177', ''].join('\r\n'));
    return folders;
  },
  settings: (f) => ({ computerImportExportPath: f.io, computerSystemDataPath: f.data, verboseLogging: true, locationDefaults: DEFAULTS }),
  async drop(f) {
    await writeFile(join(f.io, 'T2001.TAB'), `${tabLine('T2001', '111', 'Mara Quill', '42 Birch Lane', '12.50')}\r\n`);
    await writeFile(join(f.io, 'T2002.TAB'), `${tabLine('T2002', '222', 'Tom Reed', '7 Elm St', '')}\r\n`);
  },
  courierOrder: {
    RequestedBy: 'Main Street Pharmacy',
    Description: 'The Order Contains: \n111 for MARA QUILL,AMOXICILLIN 500MG, CAPSULE.\n\n',
    Comments: '',
    ReferenceNumber: '111',
    PriceSet: '3',
    Refrigerated: false,
    DeclaredValue: 12.5,
    CollectionLocation: pickup(''),
    DeliveryLocation: {
      ContactName: '', CompanyName: 'Mara Quill', AddressLine1: '42 Birch Lane', AddressLine2: '', City: 'Austin',
      State: 'TX', PostalCode: '73301', Country: 'USA', Comments: '', Email: '', Phone: '512-555-0142',
      Category: '', LatitudeLongitude: '',
    },
    CollectionSignatureRequired: false,
    DeliverySignatureRequired: false,
    SuppressUserNotification: false,
  },
  async checkDeliveredFile(f) {
    const text = await waitFor('the payment file', () => readFile(join(f.io, 'PAYMENTT2001.TXT'), 'utf8').catch(() => ''));
    assert.match(text, /^T2001\t3\tLUMO OVERNIGHT\t[^\t\n]+\t-18\.40$/);
  },
});

// One row a fault at the courier's order POST, each on an order of its own. Counted per
// row: the orders the courier made for it, its `prime` row, its standing attempts and
// the label jobs; and what the user is told.
describe('the order board for PrimeRX against courier faults', () => {
  const ids = ['PX3001', 'PX3002', 'PX3003', 'PX3004', 'PX3005', 'PX3006', 'PX3007', 'PX3008', 'PX3009'];
  let app;
  const driver = () => app.driver;
  const madeFor = (id) => courier.orders().filter((o) => o.ReferenceNumber === id);
  const attemptsOf = (id) => app.sql(`SELECT courier_order_id FROM courier_attempts WHERE order_ref = '${id}' ORDER BY id`)
    .map((a) => (a.courier_order_id === null ? null : 'courier'));
  const stored = (id) => app.sql(`SELECT status, tracking_number FROM prime WHERE order_id = '${id}'`)[0];
  const create = (id) => clickIn(driver(), id, 'create');
  const answered = (text, timeout = 20_000) =>
    waitFor(`the toast "${text}"`, async () => (await toasts(driver())).some((t) => (typeof text === 'string' ? t.includes(text) : text.test(t))), { timeout });
  async function askedAgain(accept) {
    const alert = await driver().wait(until.alertIsPresent(), 10_000);
    assert.match(await alert.getText(), /^The courier may already have this order from \d\d:\d\d\. Book it again\?$/);
    await (accept ? alert.accept() : alert.dismiss());
  }
  const notice = (id) => textOf(driver(), `tr[data-order="${id}"] [data-testid="standing-attempt"]`);

  before(async () => {
    app = await openBoard(primeRx, 'order-board-faults');
    await writeFile(join(app.folders.in, 'import.csv'), [
      'OrderID,FirstName,LastName,Add1,Add2,State,City,ZipCode,RxList,RxCount,PhoneNum,Notes',
      ...ids.map((id) => `${id},Row,${id},42 Birch Lane,,TX,Austin,73301,RX1,1,512-555-0142,`),
      '',
    ].join('\n'));
    for (const id of ids) await waitForRow(app.driver, id, `order ${id} to show`);
  });
  after(async () => app?.close());

  const rows = [
    { id: 'PX3001', name: '500', fault: ['status', { status: 500, message: 'Server is down' }], told: 'Order PX3001: Server is down',
      made: 0, status: 0, standing: [] },
    { id: 'PX3002', name: 'reset before the order is made', fault: ['reset-before'],
      told: 'Order PX3002: The connection to the courier broke', made: 0, status: 0, standing: [null] },
    { id: 'PX3003', name: 'reset after the order is made, then asked twice: no, then yes', fault: ['reset-after'],
      told: 'Order PX3003: The connection to the courier broke', made: 1, status: 0, standing: [null],
      async then() {
        await waitFor('the row notice', async () => /^may already be booked at the courier \(attempt at \d\d:\d\d\)$/
          .test(await notice('PX3003') ?? ''));
        await screenshot(driver(), 'order-board-standing-attempt');
        await create('PX3003');
        await askedAgain(false);
        await driver().sleep(500);
        assert.equal(madeFor('PX3003').length, 1, 'no second order without a yes');
        await create('PX3003');
        await askedAgain(true);
        await answered('1 order(s) created');
        return { made: 2, status: 1, standing: [], jobs: 1 };
      } },
    { id: 'PX3004', name: 'hang 75 s', fault: ['hold', { seconds: 75 }], wait: 70_000,
      told: /^Order PX3004: .*The order may already exist at the courier/, made: 1, status: 0, standing: [null] },
    { id: 'PX3005', name: '200 without TrackingNumber', fault: ['no-tracking'],
      told: 'but sent no tracking number, so no label was printed', made: 1, status: 1, tracking: '', standing: ['courier'] },
    { id: 'PX3006', name: 'double click', told: '1 order(s) created', made: 1, status: 1, standing: [], jobs: 1,
      act: async () => driver().actions().doubleClick(
        await driver().findElement(By.css('tr[data-order="PX3006"] [data-action="create"]'))).perform() },
    { id: 'PX3007', name: 'Enter twice', told: '1 order(s) created', made: 1, status: 1, standing: [], jobs: 1,
      async act() {
        await driver().executeScript("document.querySelector('tr[data-order=\"PX3007\"] [data-action=\"create\"]').focus()");
        await driver().actions().sendKeys(Key.ENTER).sendKeys(Key.ENTER).perform();
      } },
  ];

  for (const row of rows) {
    test(`courier fault: ${row.name}`, async () => {
      const jobsBefore = await jobs();
      // What the user is told is read from the toasts, so the last row's are let go first.
      await clearToasts(driver());
      if (row.fault) courier.fault(...row.fault);
      await (row.act ?? (() => create(row.id)))();
      await answered(row.told, row.wait);
      const expected = (await row.then?.()) ?? row;
      assert.equal(madeFor(row.id).length, expected.made, 'orders the courier made');
      const { status, tracking_number: tracking } = stored(row.id);
      assert.equal(status, expected.status, 'the order row');
      if (expected.status === 1 && expected.jobs) assert.match(tracking, /^TRK\d{6}$/);
      if ('tracking' in expected) assert.equal(tracking, expected.tracking);
      assert.deepEqual(attemptsOf(row.id), expected.standing, 'standing attempts');
      // Never a courier order the app keeps no record of: booked and stored, or an attempt stands.
      if (expected.made > 0) assert.ok(status === 1 || expected.standing.length > 0);
      await waitFor('the label jobs', async () => (await jobs()) - jobsBefore === (expected.jobs ?? 0), { timeout: 20_000 });
      await driver().sleep(300);
      assert.equal((await jobs()) - jobsBefore, expected.jobs ?? 0, 'label jobs');
      if (expected.standing[0] === null && status === 0)
        await waitFor('the row notice', async () => /^may already be booked at the courier/.test(await notice(row.id) ?? ''));
      await screenshot(driver(), `order-board-fault-${row.id}`);
    });
  }

  test('a booked order the locked database could not record is recorded on the next press, not booked again', async () => {
    const jobsBefore = await jobs();
    await clearToasts(driver());
    courier.fault('hold', { seconds: 3 });
    await create('PX3009');
    await waitFor('the courier to make the order', () => madeFor('PX3009').length === 1);
    // Another program holds the database's write lock past the app's busy wait when the answer comes.
    const locker = spawn('sqlite3', [app.db], { stdio: ['pipe', 'ignore', 'ignore'] });
    locker.stdin.write('BEGIN EXCLUSIVE;\n');
    try {
      await answered(/^Order PX3009: booked as TRK\d{6} but not saved$/, 30_000);
    } finally {
      locker.stdin.end('ROLLBACK;\n');
      await new Promise((resolve) => locker.once('exit', resolve));
    }
    assert.equal(stored('PX3009').status, 0, 'not recorded');
    await clearToasts(driver());
    await create('PX3009');
    await answered('1 order(s) created');
    assert.equal(madeFor('PX3009').length, 1, 'no second courier order');
    const { status, tracking_number: tracking } = stored('PX3009');
    assert.deepEqual([status, tracking], [1, madeFor('PX3009')[0].TrackingNumber]);
    assert.deepEqual(attemptsOf('PX3009'), [], 'standing attempts');
    await waitFor('the label job', async () => (await jobs()) - jobsBefore === 1, { timeout: 20_000 });
    await screenshot(driver(), 'order-board-resumed-record');
  });

  test('courier fault: kill -9 after the courier made the order, then a restart lists it and asks', async () => {
    const jobsBefore = await jobs();
    courier.fault('hold', { seconds: 30 });
    await create('PX3008');
    await waitFor('the courier to make the order', () => madeFor('PX3008').length === 1);
    assert.deepEqual(attemptsOf('PX3008'), [null], 'recorded before the answer came');
    process.kill(app.session.appPid, 'SIGKILL');
    await app.session.stop();
    await app.open('webdriver-order-board-faults-restart.log');
    await answered('The courier may already have these orders, sent without a stored answer:');
    const [listed] = (await toasts(driver())).filter((t) => t.includes('sent without a stored answer'));
    assert.match(listed, /Order PX3008: attempt at \d\d:\d\d/);
    assert.match(listed, /Order PX3005: booked as courier order \d+ without a tracking number/);
    await waitForRow(driver(), 'PX3008', 'the order still New');
    await screenshot(driver(), 'order-board-restart-standing');
    await waitFor('the row notice', async () => /^may already be booked at the courier/.test(await notice('PX3008') ?? ''));
    await create('PX3008');
    await askedAgain(false);
    await driver().sleep(500);
    assert.equal(madeFor('PX3008').length, 1);
    assert.equal(stored('PX3008').status, 0);
    assert.equal(await jobs(), jobsBefore);
  });
});
