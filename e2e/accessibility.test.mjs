// axe-core over every screen in the real window at the default size: the first run's
// wizard with each system's page, search-and-ship with a select list open, each
// settings section and a failed Save, and the order board's tabs and row editor.
import { describe, test, before, after } from 'node:test';
import { join } from 'node:path';
import { By, Key } from 'selenium-webdriver';

import { ARTIFACTS, IDENTIFIER, makeAppHome } from './support/app.mjs';
import { assertAccessible } from './support/axe.mjs';
import { startCourier } from './support/courier.mjs';
import { startCups } from './support/cups.mjs';
import { startSession } from './support/driver.mjs';
import { startKeyring } from './support/keyring.mjs';
import { PRIME_PRINTER, writePrimeBoard } from './support/prime-board.mjs';
import { byId, clickFree, clickId, screenshot, typeInto, waitForToast } from './support/page.mjs';
import { walkScreens } from './support/screen-walk.mjs';
import { waitFor } from './support/wait.mjs';

const PRINTER = PRIME_PRINTER;
const PRICE_SETS = [{ ID: 3, Name: 'Same', ServiceLevel: 'Same Day' }, { ID: 7, Name: 'Next', ServiceLevel: 'Next Day' }];
const listOpen = (driver) => driver.executeScript('return document.querySelector(\'[role="listbox"]\') !== null');

// A select's list as the user sees it, checked, then closed again with Escape.
async function checkOpenList(driver, id, screen) {
  await clickId(driver, id);
  await waitFor(`the list of ${id}`, () => listOpen(driver));
  await assertAccessible(driver, screen);
  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitFor(`the list of ${id} to close`, async () => !(await listOpen(driver)));
}

let courier;
let cups;
before(async () => {
  courier = await startCourier({ log: join(ARTIFACTS, 'accessibility-courier.log') });
  courier.catalog(PRICE_SETS, ['73301', '62701']);
  cups = await startCups();
  await cups.addQueue(PRINTER);
});
after(async () => {
  await cups?.stop();
  await courier?.stop();
});

describe('every screen of a first run, search-and-ship and the settings', () => {
  let home;
  let keyring;
  let session;
  let driver;

  before(async () => {
    home = await makeAppHome();
    keyring = await startKeyring(home);
    session = await startSession({ ...home, env: { ...home.env, ...cups.env, SSL_CERT_FILE: courier.caFile } },
      { logName: 'webdriver-accessibility.log' });
    ({ driver } = session);
  });
  after(async () => {
    await session?.stop();
    await keyring?.stop();
    await home?.remove();
  });

  test('the wizard and each system\'s page', async () => {
    await byId(driver, 'setup-wizard');
    await walkScreens({ driver, courier, printer: PRINTER }, async (screen) => {
      await assertAccessible(driver, screen.name);
      if (screen.name === 'wizard-software') await checkOpenList(driver, 'softwareSelect', 'wizard: the software list open');
    }, { from: 'wizard-software', to: 'wizard-printing' });
    await clickId(driver, 'setupNext');
    await byId(driver, 'barcode_search');
  });

  test('search-and-ship, with a select list open', async () => {
    await assertAccessible(driver, 'search-and-ship');
    await checkOpenList(driver, 'serviceType', 'search-and-ship: the service list open');
  });

  test('each settings section, and a failed Save', async () => {
    await clickFree(driver, await driver.findElement(By.xpath("//header//button[normalize-space()='Settings']")));
    for (const section of ['pharmacy', 'courier', 'location', 'printing', 'updates']) {
      await clickId(driver, `section-${section}`);
      await assertAccessible(driver, `settings: ${section}`);
    }
    await clickId(driver, 'section-pharmacy');
    await clickId(driver, 'section-courier');
    await typeInto(driver, 'courierUrl', 'http://api.courier.test');
    await clickId(driver, 'section-location');
    await clickId(driver, 'settingsSave');
    await waitForToast(driver, 'One or more validation errors occured');
    await byId(driver, 'courierUrl-message');
    await assertAccessible(driver, 'settings: a failed Save');
    await screenshot(driver, 'accessibility-settings-failed-save');
  });
});

describe('every tab of the order board and its row editor', () => {
  let home;
  let keyring;
  let session;
  let driver;

  before(async () => {
    home = await makeAppHome();
    keyring = await startKeyring(home);
    await keyring.store(IDENTIFIER, 'courier-api-key', 'ck_E2E-Axe-Board-7781');
    await writePrimeBoard(home, courier, ['PX5001,Mara,Quill,42 Birch Lane,Apt 3,TX,Austin,73301,RX11,1,512-555-0142,']);
    session = await startSession({ ...home, env: { ...home.env, ...cups.env, SSL_CERT_FILE: courier.caFile } },
      { logName: 'webdriver-accessibility-board.log' });
    ({ driver } = session);
  });
  after(async () => {
    await session?.stop();
    await keyring?.stop();
    await home?.remove();
  });

  test('the four tabs, the row editor and the price list open', async () => {
    const row = 'tr[data-order="PX5001"]';
    await waitFor('the imported order', async () => (await driver.findElements(By.css(row))).length > 0, { timeout: 20_000 });
    for (const tab of ['inProgressOrders', 'deliveredOrders', 'canceledOrders', 'newOrders']) {
      await clickId(driver, `tab-${tab}`);
      await waitFor(`the ${tab} tab`, async () =>
        (await driver.executeScript(`return document.getElementById('tab-${tab}').getAttribute('aria-selected')`)) === 'true');
      await waitFor(`the ${tab} tab to fade in`, async () =>
        (await driver.executeScript(`return document.querySelectorAll('[class*="tab-fade-"]').length`)) === 0);
      await assertAccessible(driver, `board: ${tab}`);
    }
    // The row is drawn again as the board loads its attempts; a press lands on the row as it is then.
    await waitFor('the editor to open', async () => {
      await driver.executeScript(`document.querySelector('${row} [data-action="edit"]').click()`);
      return (await driver.findElements(By.id('zip-PX5001'))).length > 0;
    });
    await byId(driver, 'zip-PX5001');
    await assertAccessible(driver, 'board: the row editor');
    await checkOpenList(driver, 'price-PX5001', 'board: the price list open');
  });
});
