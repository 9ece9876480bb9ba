// The search-and-ship screen in the real window with the two systems that reach the
// pharmacy over the network: a searched code found through PioneerRx (HTTPS stand-in)
// or read from a ScriptPro scan, one courier order booked, and the booking written back
// (ShipmentAdd to PioneerRx, a status row uploaded to a real sshd).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Key } from 'selenium-webdriver';

import { ARTIFACTS, IDENTIFIER, makeAppHome, writeStoredSettings } from './support/app.mjs';
import { startCourier } from './support/courier.mjs';
import { startCups } from './support/cups.mjs';
import { startSession } from './support/driver.mjs';
import { scannerFor } from './support/scanner.mjs';
import { startKeyring } from './support/keyring.mjs';
import { startPioneer } from './support/pioneer.mjs';
import { byId, clickId, screenshot, typeInto, valueOf, waitForQuietPage, waitForToast } from './support/page.mjs';
import { startSshd } from './support/sshd.mjs';
import { waitFor } from './support/wait.mjs';

const PATH = '/api/enterprise/method/process';
const PRINTER = 'Label_Printer';
const COURIER_KEY = 'ck_E2E-Network-Ship-5120';
const LOCATION = {
  address1: '100 Main St', company: 'Main Street Pharmacy', suite: '', city: 'Springfield', state: 'IL',
  zipCode: '62701', contact: 'Ann Lee', phoneNumber: '217-555-0100',
};
const FORM_FIELDS = ['firstName', 'lastName', 'address', 'city', 'state', 'zipCode', 'phone'];

// The main screen over stored settings for `pharmacy`, with the courier stand-in, a
// private cupsd and the given secrets; `trust` lists further CA files to accept.
async function startShipScreen(name, pharmacy, { secrets = {}, trust = [] } = {}) {
  const courier = await startCourier({ log: join(ARTIFACTS, `${name}-courier.log`) });
  courier.catalog([{ ID: 7, Name: 'Early', ServiceLevel: 'Next Day Early' }], ['62704']);
  const cups = await startCups();
  await cups.addQueue(PRINTER);
  const home = await makeAppHome();
  // Each stand-in has a CA of its own; the app trusts one bundle.
  const caBundle = join(home.home, 'ca-bundle.pem');
  const cas = await Promise.all([courier.caFile, ...trust].map((file) => readFile(file, 'utf8')));
  await writeFile(caBundle, cas.join(''));
  const keyring = await startKeyring(home);
  for (const [user, secret] of Object.entries({ 'courier-api-key': COURIER_KEY, ...secrets })) {
    await keyring.store(IDENTIFIER, user, secret);
  }
  await writeStoredSettings(home, pharmacy, {
    courier: { apiUrl: courier.origin, apiKey: '' },
    location: LOCATION,
    printer: { selectedPrinter: PRINTER, includeDescription: false, includeSpecialInstructions: false },
  });
  const session = await startSession({ ...home, env: { ...home.env, ...cups.env, SSL_CERT_FILE: caBundle } },
    { logName: `webdriver-${name}.log` });
  const { driver } = session;
  const scan = scannerFor(driver, session.appPid);
  await byId(driver, 'barcode_search');
  await waitFor('the service levels', () => courier.received().some((r) => r.path === '/api/PriceSets'));
  const db = join(home.env.XDG_DATA_HOME, IDENTIFIER, 'verudoraz-evoruduz.db');
  return {
    driver,
    courier,
    home,
    shipments: () => JSON.parse(execFileSync('sqlite3', ['-json', db,
      'SELECT pharmacy_software, shipment_id, tracking_number, pharmacy_reference, sale_transaction_id FROM shipments'],
    { encoding: 'utf8' }) || '[]'),
    orderPosts: () => courier.received().filter((r) => r.method === 'POST' && r.path === '/api/Orders'),
    // Typed into the search field and sent with Enter, as at the counter.
    async search(text) {
      await typeInto(driver, 'barcode_search', text);
      await (await byId(driver, 'barcode_search')).sendKeys(Key.ENTER);
    },
    scan,
    form: () => Promise.all(FORM_FIELDS.map((id) => valueOf(driver, id))),
    async stop() {
      await session.stop();
      await keyring.stop();
      await cups.stop();
      await courier.stop();
      await home.remove();
    },
  };
}

describe('search and ship with the PioneerRx API', () => {
  const SHARED_KEY = 'Shared-Key-e2e-Ship-3Kd8';
  const ADDRESS = {
    patientFullNameFirstThenLast: 'MARY ANN SMITH', patientCityStateZip: 'SPRINGFIELD, IL 62704', patientAddress: '9 Elm St',
    patientPhone: '2175550100', barcode: 'B-0012', saleTransactionID: 90017, saleReceiptNumber: 'R-5512',
    deliveryShopperID: 'S-3', useDeclaredValue: 25,
  };
  let pioneer;
  let screen;

  before(async () => {
    pioneer = await startPioneer({ log: join(ARTIFACTS, 'pioneer-api-ship-pioneer.log') });
    pioneer.answer('/api/enterprise/IsAuthenticated', 'true');
    pioneer.answer(PATH, { results: { saleTransactionSearchResults: [{ saleTransactionID: 90017 }] } }, { method: 'SaleTransactionSearch' });
    pioneer.answer(PATH, { results: { saleTransactionAddressGet: [ADDRESS] } }, { method: 'SaleTransactionAddressGet' });
    pioneer.answer(PATH, { results: [[], [{ shipmentID: 'SH-551' }]] }, { method: 'ShipmentAdd' });
    screen = await startShipScreen('pioneer-api-ship', {
      currentSelection: 'PioneerApi',
      settings: { apiUrl: pioneer.origin, apiUser: 'emp-7', sharedKey: '', apiKey: '', verboseLogging: false },
    }, { secrets: { 'pioneer-api-key': SHARED_KEY }, trust: [pioneer.caFile] });
  });

  after(async () => {
    await screen?.stop();
    await pioneer?.stop();
  });

  test('a searched receipt fills the form from PioneerRx', async () => {
    await screen.search('B-0012');
    await waitFor('the form to be filled', async () => (await valueOf(screen.driver, 'lastName')) === 'SMITH');
    assert.deepEqual(await screen.form(), ['MARY', 'SMITH', '9 Elm St', 'SPRINGFIELD', 'IL', '62704', '2175550100']);
    await waitFor('the ZIP check', () => screen.courier.received().some((r) => r.path === '/api/ServiceAreas/62704'));
    await screenshot(screen.driver, 'pioneer-api-ship-filled');
  });

  test('Create Shipment books one order and adds the shipment to the PioneerRx sale', async () => {
    pioneer.received();
    await clickId(screen.driver, 'createShipment');
    await waitForToast(screen.driver, 'Order has been created');
    const posts = screen.orderPosts();
    assert.equal(posts.length, 1);
    const order = JSON.parse(posts[0].body);
    assert.equal(order.DeclaredValue, 25);
    assert.equal(order.DeliveryLocation.ContactName, 'MARY SMITH');

    const added = pioneer.received().filter((r) => r.target === PATH);
    assert.deepEqual(added.map((r) => r.body), ['{"MethodName":"ShipmentAdd","Version":"1.0","ParameterCollection":[' +
      '{"Name":"RequestedByEmployeeID","Value":"emp-7"},{"Name":"ShipperName","Value":"Lumo Overnight"},' +
      '{"Name":"SaleTransactionID","Value":90017},{"Name":"TrackingNumber","Value":"TRK000001"}]}']);
    assert.deepEqual(screen.shipments(), [{
      pharmacy_software: 'PioneerApi', shipment_id: 'SH-551', tracking_number: 'TRK000001',
      pharmacy_reference: 'B-0012', sale_transaction_id: '90017',
    }]);
    assert.ok(!(await screen.home.readLog()).includes(SHARED_KEY), 'the shared key reached the log');
  });

  // A keyboard-wedge scanner ends its burst with Enter, wherever the focus is: the
  // field's own Enter or the page's scan detector acts, never both.
  const searchesMade = () => pioneer.received().map((r) => JSON.parse(r.body).MethodName)
    .filter((name) => name !== 'ShipmentAdd');
  test('one burst, one search, whichever element has the focus', async () => {
    // As over a network: the search field stays disabled while the search runs.
    pioneer.answer(PATH, { results: { saleTransactionSearchResults: [{ saleTransactionID: 90017 }] } },
      { method: 'SaleTransactionSearch', delay: 0.4 });
    const rows = [
      // [focused element, a customer already loaded, PioneerRx calls, scanner]; no courier order in any row
      ['barcode_search', false, ['SaleTransactionSearch', 'SaleTransactionAddressGet'], {}],
      [null, false, ['SaleTransactionSearch', 'SaleTransactionAddressGet'], {}],
      ['createShipment', true, [], {}],
      // The Enter stamped past the burst's longest gap, by a machine too busy to take it.
      ['createShipment', true, [], { stampedLate: { atKey: 'B-0012'.length + 1, ms: 80 } }],
    ];
    for (const [focus, loaded, calls, scanner] of rows) {
      if (!loaded) {
        await clickId(screen.driver, 'clearAll');
        await waitFor('the form to clear', async () => (await valueOf(screen.driver, 'lastName')) === '');
      }
      screen.courier.received();
      pioneer.received();
      await screen.driver.executeScript(
        'const id = arguments[0]; id ? document.getElementById(id).focus() : document.activeElement?.blur()', focus);
      await screen.scan('B-0012', scanner);
      await waitFor('the form to be filled', async () => (await valueOf(screen.driver, 'lastName')) === 'SMITH');
      // Past the detector's quiet time and any request it would start.
      await waitForQuietPage(screen.driver, { quietMs: 600 });
      const row = `focus on ${focus} ${JSON.stringify(scanner)}`;
      assert.deepEqual(searchesMade(), calls, row);
      assert.equal(screen.orderPosts().length, 0, row);
    }
    await screenshot(screen.driver, 'pioneer-api-ship-scanned');
  });

  test('a 100 KB courier refusal shows a few lines, leaves Create Shipment free and is logged whole', async () => {
    const message = `Invalid order ${'field-refused '.repeat(7500)}end-of-refusal`;
    screen.courier.script({ method: 'POST', path: '/api/Orders', status: 400, body: JSON.stringify({ Message: message }),
      headers: [['Content-Type', 'application/json']] });
    await clickId(screen.driver, 'createShipment');
    await waitForToast(screen.driver, 'Failed to create in courier order: Invalid order field-refused');
    const [toast, covering] = await screen.driver.executeScript(`
      const shown = [...document.querySelectorAll('[data-toast]')].at(-1).getBoundingClientRect();
      const button = document.getElementById('createShipment').getBoundingClientRect();
      const atButton = document.elementFromPoint(button.x + button.width / 2, button.y + button.height / 2);
      return [{ height: shown.height, bottom: shown.bottom }, atButton.closest('#createShipment') ? null : atButton.outerHTML.slice(0, 80)];`);
    await screenshot(screen.driver, 'pioneer-api-ship-long-refusal');
    // An error's whole text stands in a box of its own that scrolls past 12rem.
    assert.ok(toast.height < 260, `the toast is ${toast.height} px high`);
    assert.equal(covering, null, 'Create Shipment is covered');
    // The log keeps a line of up to 64 KB; the toast layer writes a longer text in parts.
    const prefix = /^.*?The toast shows only the start of(?: \(part \d+ of \d+\))?: /;
    await waitFor('the whole refusal in the log', async () => (await screen.home.readLog()).split('\n')
      .filter((line) => prefix.test(line)).map((line) => line.replace(prefix, '')).join('')
      .includes(`Failed to create in courier order: ${message}`));
  });
});

describe('search and ship with ScriptPro', () => {
  const SCAN = 'B-77~Mary Ann Smith~9 Elm St~Springfield~IL~62704~2175550100~m@example.com~1';
  let sshd;
  let screen;
  let local;

  before(async () => {
    sshd = await startSshd();
    sshd.sftp('mkdir inbox\n');
    local = await mkdtemp(join(tmpdir(), 've-e2e-scriptpro-ship-'));
    screen = await startShipScreen('script-pro-ship', {
      currentSelection: 'ScriptPro',
      settings: {
        server: { serverHost: '127.0.0.1', port: sshd.port, username: sshd.user, password: '' },
        folderPath: `${sshd.home}/inbox/`, verboseLogging: false,
      },
    }, { secrets: { 'script-pro-password': sshd.password } });
  });

  after(async () => {
    await screen?.stop();
    await sshd?.stop();
    if (local) await rm(local, { recursive: true, force: true });
  });

  test('a searched scan is booked and its status row lands on the server', async () => {
    await screen.search(SCAN);
    await waitFor('the form to be filled', async () => (await valueOf(screen.driver, 'zipCode')) === '62704');
    assert.deepEqual(await screen.form(), ['Mary', 'Ann Smith', '9 Elm St', 'Springfield', 'IL', '62704', '2175550100']);
    await waitFor('the ZIP check', () => screen.courier.received().some((r) => r.path === '/api/ServiceAreas/62704'));
    await clickId(screen.driver, 'createShipment');
    await waitForToast(screen.driver, 'Order has been created');
    assert.equal(screen.orderPosts().length, 1);

    const listing = await waitFor('the status file on the server', () => {
      const names = sshd.sftp('ls -1 inbox\n').split('\n').filter((line) => line.includes('ShippingStatus_'));
      return names.length > 0 && names;
    });
    assert.equal(listing.length, 1, listing.join('\n'));
    const name = listing[0].trim().split('/').pop();
    sshd.sftp(`get inbox/${name} ${join(local, name)}\n`);
    const lines = (await readFile(join(local, name), 'utf8')).split(/\r?\n/).filter(Boolean);
    assert.equal(lines.length, 2);
    assert.equal(lines[1], 'B-77,lumo,Next Day Early,TRK000001,12.5,2026-01-02T09:00:00,9 Elm St,Springfield,IL,62704');
    assert.ok(!(await screen.home.readLog()).includes(sshd.password), 'the SFTP password reached the log');
    await screenshot(screen.driver, 'script-pro-ship-booked');
  });
});
