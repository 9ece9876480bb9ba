// Keyboard only, with X key events in the real window: the first run's wizard to
// Finish, a Custom QR booking and a board booking, and where the focus is after each.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';

import { ARTIFACTS, IDENTIFIER, makeAppHome } from './support/app.mjs';
import { startCourier } from './support/courier.mjs';
import { startCups } from './support/cups.mjs';
import { startSession } from './support/driver.mjs';
import { focusedId, keyboardFor } from './support/keyboard.mjs';
import { startKeyring } from './support/keyring.mjs';
import { PRIME_PRINTER, writePrimeBoard } from './support/prime-board.mjs';
import { byId, screenshot, textOf, valueOf, waitForToast } from './support/page.mjs';
import { scannerFor } from './support/scanner.mjs';
import { LOCATION, waitForStep } from './support/screen-walk.mjs';
import { waitFor } from './support/wait.mjs';

const PRINTER = PRIME_PRINTER;
const PRICE_SETS = [{ ID: 3, Name: 'Same', ServiceLevel: 'Same Day' }];

let courier;
let cups;
before(async () => {
  courier = await startCourier({ log: join(ARTIFACTS, 'keyboard-courier.log') });
  courier.catalog(PRICE_SETS, ['73301']);
  cups = await startCups();
  await cups.addQueue(PRINTER);
});
after(async () => {
  await cups?.stop();
  await courier?.stop();
});

describe('keyboard only: the wizard to Finish, then a Custom QR booking', () => {
  let home;
  let keyring;
  let session;
  let driver;
  let keys;

  before(async () => {
    home = await makeAppHome();
    keyring = await startKeyring(home);
    session = await startSession({ ...home, env: { ...home.env, ...cups.env, SSL_CERT_FILE: courier.caFile } },
      { logName: 'webdriver-keyboard.log' });
    ({ driver } = session);
    keys = keyboardFor(driver, session.appPid);
  });
  after(async () => {
    await session?.stop();
    await keyring?.stop();
    await home?.remove();
  });

  // Next, pressed with Enter; the step it leads to starts with the focus on its first field.
  async function next(title, firstField) {
    await keys.tabTo('#setupNext');
    await keys.press('Return');
    if (!title) return;
    await waitForStep(driver, title);
    await keys.focusOn(firstField);
  }

  async function fill(fields) {
    for (const [id, text] of Object.entries(fields)) {
      await keys.tabTo(`#${id}`);
      await keys.press('ctrl+a', 'BackSpace');
      await keys.type(text);
      await waitFor(`${id} to hold the typed text`, async () => (await valueOf(driver, id)) === text);
    }
  }

  test('the wizard, from the software list to Finish', async () => {
    await byId(driver, 'setup-wizard');
    await keys.tabTo('#softwareSelect');
    await keys.press('Return');
    await waitFor('the software list', () => driver.executeScript('return document.querySelector(\'[role="listbox"]\') !== null'));
    // The list takes the first letters of an entry.
    await keys.type('Cu');
    await keys.press('Return');
    await waitFor('Custom QR chosen', async () => (await textOf(driver, '#softwareSelect'))?.includes('Custom QR'));
    assert.equal(await focusedId(driver), 'softwareSelect', 'the focus back on the select once the list closed');
    // The system's page loads on its first showing, after the step has begun: Next keeps the focus.
    await next('Pharmacy', 'setupNext');
    // Where each field stands in the codes scanned below.
    await fill({
      firstNamePosition: '2', lastNamePosition: '3', phonePosition: '8', addressOnePosition: '4', cityPosition: '5',
      statePosition: '6', zipCodePosition: '7', uniqueIdentifierPosition: '1',
    });
    await next('Courier', 'courierUrl');
    await fill({ courierUrl: courier.origin, courierKey: 'ck_E2E-Keys-Key-0401' });
    await next('Location', 'location_company');
    await fill(LOCATION);
    await next('Printing', 'printerSelect');
    await keys.tabTo('#printerSelect');
    await keys.press('Return');
    await waitFor('the printer list', () => driver.executeScript('return document.querySelector(\'[role="listbox"]\') !== null'));
    await keys.type('Label');
    await keys.press('Return');
    await waitFor('the printer chosen', async () => (await textOf(driver, '#printerSelect'))?.includes(PRINTER));
    await screenshot(driver, 'keyboard-wizard-printing');
    await next();
    await byId(driver, 'barcode_search');
  });

  test('a Custom QR booking: a scan, then Create Shipment by Enter, and the focus back in the search field', async () => {
    const scan = scannerFor(driver, session.appPid);
    await keys.tabTo('#barcode_search');
    await scan('RX42|Mara|Quill|42 Birch Lane|Austin|TX|73301|512-555-0142');
    await waitFor('the form to be filled', async () => (await valueOf(driver, 'lastName')) === 'Quill');
    await keys.focusOn('barcode_search');
    const before = courier.orders().length;
    await keys.tabTo('#createShipment');
    await keys.press('Return');
    await waitForToast(driver, 'Order has been created');
    assert.equal(courier.orders().length, before + 1);
    await keys.focusOn('barcode_search');
    await screenshot(driver, 'keyboard-custom-qr-booked');
  });
});

describe('keyboard only: the board\'s tabs and a row\'s booking', () => {
  let home;
  let keyring;
  let session;
  let driver;
  let keys;

  before(async () => {
    home = await makeAppHome();
    keyring = await startKeyring(home);
    await keyring.store(IDENTIFIER, 'courier-api-key', 'ck_E2E-Keys-Board-0402');
    await writePrimeBoard(home, courier, ['PX6001,Tom,Reed,7 Elm St,,TX,Austin,73301,RX21,1,512-555-0177,']);
    session = await startSession({ ...home, env: { ...home.env, ...cups.env, SSL_CERT_FILE: courier.caFile } },
      { logName: 'webdriver-keyboard-board.log' });
    ({ driver } = session);
    keys = keyboardFor(driver, session.appPid);
  });
  after(async () => {
    await session?.stop();
    await keyring?.stop();
    await home?.remove();
  });

  const selectedTab = () => driver.executeScript('return document.querySelector(\'[role="tab"][aria-selected="true"]\')?.id');

  test('the arrow keys move between the tabs', async () => {
    await waitFor('the imported order', async () =>
      (await driver.executeScript('return document.querySelector(\'tr[data-order="PX6001"]\') !== null')), { timeout: 20_000 });
    await keys.tabTo('#tab-newOrders');
    // [key, the tab chosen and focused after it]
    for (const [key, tab] of [['Right', 'tab-inProgressOrders'], ['End', 'tab-canceledOrders'], ['Right', 'tab-newOrders'],
      ['Left', 'tab-canceledOrders'], ['Home', 'tab-newOrders']]) {
      await keys.press(key);
      await waitFor(`${key} to choose ${tab}`, async () => (await selectedTab()) === tab);
      await keys.focusOn(tab);
    }
  });

  test('a row\'s Create by Enter books the order, and the focus goes to the search field', async () => {
    const before = courier.orders().length;
    await keys.tabTo('tr[data-order="PX6001"] [data-action="create"]');
    await keys.press('Return');
    await waitForToast(driver, '1 order(s) created');
    assert.equal(courier.orders().length, before + 1);
    await keys.focusOn('barcode_search');
    await screenshot(driver, 'keyboard-board-booked');
  });
});
