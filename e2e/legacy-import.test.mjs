// A pharmacy coming from the predecessor programs, in the real window: their files in
// the roaming folder, their courier key in the Secret Service, the import screen in
// front of the wizard, and the old orders in the local database.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

import { IDENTIFIER, makeAppHome } from './support/app.mjs';
import { startSession } from './support/driver.mjs';
import { startKeyring } from './support/keyring.mjs';
import { byId, clickId, enabled, screenshot, textOf, toasts, valueOf, waitForToast } from './support/page.mjs';
import { waitFor } from './support/wait.mjs';

const LEGACY_COURIER_KEY = 'ck_legacy-Courier-4410';
const TRAY = 'Quenbrook Overnight Directory Watch';

const stepTitle = (driver) =>
  driver.executeScript('return document.querySelector(\'[aria-current="step"]\')?.getAttribute("aria-label") ?? null');
const panelText = (driver, store) => textOf(driver, `[data-store="${store}"]`);

async function writeJson(dir, name, value) {
  await mkdir(dir, { recursive: true });
  await writeFile(join(dir, name), typeof value === 'string' ? value : JSON.stringify(value));
}

// The tray program's four files, as it left them (its own spelling of the keys included).
async function writeTraySettings(home) {
  const storage = join(home.env.XDG_DATA_HOME, TRAY, 'storage');
  const folders = { in: join(home.home, 'prime-in'), out: join(home.home, 'prime-out') };
  for (const dir of Object.values(folders)) await mkdir(dir, { recursive: true });
  await writeJson(storage, 'softwareData.json', {
    softwareTpye: '2', filePath: '', systemFilePath: '', PrimeImportFilePath: folders.in,
    PrimeExportFilePath: folders.out, apiUrl: 'https://api.courier.test', apiToken: 'tray-token', newLine: true,
  });
  await writeJson(storage, 'Default.json', { price: 'PL-1', CompRxCron: 15, daysCheck: 7, text: 'Same Day' });
  await writeJson(storage, 'LocationData.json', {
    company: 'Elm Street Pharmacy', address: '9 Elm St', suite: '', city: 'Dayton', state: 'OH', zip: '45402',
    contact: 'Bo Ray', phone: '937-555-0199',
  });
  await writeJson(storage, 'printerData.json', { printerType: 'thermal', printSize: '4x6', printer: 'Label_Printer' });
  return folders;
}

// Three orders and a line the predecessor left half written.
const PRIME_STORE = [
  '{"OrderId":"RX-1001","Status":0,"_id":"d1"}',
  '{"OrderId":"RX-1002","Status":1,"_id":"d2"}',
  '{"OrderId":"RX-1003","Status":2,"_id":"d3"}',
  '{"OrderId":"RX-10',
].join('\n') + '\n';

const desktopSettings = {
  pharmacySoftware: { default: 5 },
  db: null,
  api: { url: 'https://api.courier.test' },
  loc: {
    company: 'Main Street Pharmacy', address: '100 Main St', suite: '', city: 'Springfield', zip: '62701', state: 'IL',
    phone: '217-555-0100', contact: 'Ann Lee', printer: null, printerOption: '', printDescription: false,
    printSpecial: false, printFlip: false, printerType: '', labelSize: '', printerProgLang: '',
  },
  liberty: null, pioneer: null, customDbMapping: null,
  pioneerApiSettings: { apiUrl: 'https://pioneer.test', apiUser: 'rxuser', verboseLogging: false },
  priceLevelDefault: null, nameReq: null, qr: null,
};

const writeDesktopSettings = (home) =>
  writeJson(join(home.env.XDG_DATA_HOME, 'LumoCourierService'), 'settings', desktopSettings);

describe('the tray program\'s PrimeRx settings and orders', () => {
  let home;
  let keyring;
  let session;
  let driver;
  let folders;
  const settingsFile = () => join(home.env.XDG_DATA_HOME, IDENTIFIER, 'settings.json');
  const primeOrders = () => JSON.parse(execFileSync('sqlite3', ['-json', join(home.env.XDG_DATA_HOME, IDENTIFIER, 'verudoraz-evoruduz.db'),
    'SELECT order_id, status FROM prime ORDER BY id'], { encoding: 'utf8' }) || '[]');

  before(async () => {
    home = await makeAppHome();
    keyring = await startKeyring(home);
    await keyring.store('LumoCourierApp/lumo_api', 'lumo_mssql', LEGACY_COURIER_KEY);
    folders = await writeTraySettings(home);
    await writeJson(join(home.env.XDG_DATA_HOME, TRAY), 'prime.db', PRIME_STORE);
    session = await startSession(home, { logName: 'webdriver-legacy-import.log' });
    ({ driver } = session);
  });

  after(async () => {
    await session?.stop();
    await keyring?.stop();
    await home?.remove();
  });

  test('opens on "Previous Version Detected" with the orders counted', async () => {
    await byId(driver, 'legacy-import');
    assert.equal(await textOf(driver, '#legacy-import h2'), 'Previous Version Detected');
    assert.match(await textOf(driver, '#legacy-import'), /Lumo Tray Software Found/);
    await waitFor('the PrimeRX preview', async () => /orders will be imported/.test(await panelText(driver, 'PrimeRX')));
    assert.equal(await panelText(driver, 'PrimeRX'), '3 PrimeRX orders will be imported.0 already found, 1 parse errors,');
    assert.deepEqual(primeOrders(), []);
    await screenshot(driver, 'legacy-import-tray-only');
  });

  test('Import Settings takes the orders in and opens the wizard on the imported values', async () => {
    await clickId(driver, 'importSettings');
    await waitForToast(driver, 'Settings imported');
    assert.ok((await toasts(driver)).some((t) => t.startsWith('PrimeRX orders import complete: 3')
      && t.includes('1 lines could not be read, 0 skipped')));
    assert.deepEqual(primeOrders(), [
      { order_id: 'RX-1001', status: 0 }, { order_id: 'RX-1002', status: 1 }, { order_id: 'RX-1003', status: 2 },
    ]);
    await byId(driver, 'setup-wizard');
    assert.match(await textOf(driver, '#softwareSelect'), /Prime RX/);
    await screenshot(driver, 'legacy-import-wizard');
    // Nothing is stored before Finish.
    await assert.rejects(readFile(settingsFile()), { code: 'ENOENT' });

    await clickId(driver, 'setupNext');
    await waitFor('the Pharmacy step', async () => (await stepTitle(driver)) === 'Pharmacy');
    await clickId(driver, 'setupNext');
    await waitFor('the Courier step', async () => (await stepTitle(driver)) === 'Courier');
    assert.equal(await valueOf(driver, 'courierUrl'), 'https://api.courier.test');
    assert.equal(await valueOf(driver, 'courierKey'), LEGACY_COURIER_KEY);
    await clickId(driver, 'setupNext');
    await waitFor('the Location step', async () => (await stepTitle(driver)) === 'Location');
    assert.equal(await valueOf(driver, 'location_company'), 'Elm Street Pharmacy');
    assert.equal(await valueOf(driver, 'location_city'), 'Dayton');
    await clickId(driver, 'setupNext');
    await waitFor('the Printing step', async () => (await stepTitle(driver)) === 'Printing');
  });

  test('Finish stores the imported settings, the legacy key under the app\'s own name, and no order twice', async () => {
    await waitFor('Finish to be enabled', () => enabled(driver, 'setupNext'));
    await clickId(driver, 'setupNext');
    const written = await waitFor('settings.json', () => readFile(settingsFile(), 'utf8').catch(() => null));
    const { settings } = JSON.parse(written);
    assert.deepEqual(settings.pharmacy, {
      currentSelection: 'PrimeRX',
      settings: {
        primeImportPath: folders.in, primeExportPath: folders.out, createNewLine: true, verboseLogging: false,
        locationDefaults: { defaultPriceLevelId: 'PL-1', defaultPriceLevelString: 'Same Day', refreshRate: 15, deliveryHistory: 7 },
      },
    });
    assert.deepEqual(settings.courier, { apiUrl: 'https://api.courier.test', apiKey: '' });
    assert.equal(settings.printer.selectedPrinter, 'Label_Printer');
    assert.equal(await keyring.lookup(IDENTIFIER, 'courier-api-key'), LEGACY_COURIER_KEY);
    assert.equal(primeOrders().length, 3);
  });

  test('a second import, with setup needed again, adds no order', async () => {
    await session.stop();
    await rm(settingsFile());
    session = await startSession(home, { logName: 'webdriver-legacy-import-again.log' });
    ({ driver } = session);
    await byId(driver, 'legacy-import');
    await waitFor('the PrimeRX preview', async () => /orders will be imported/.test(await panelText(driver, 'PrimeRX')));
    assert.equal(await panelText(driver, 'PrimeRX'), '0 PrimeRX orders will be imported.3 already found, 1 parse errors,');
    await clickId(driver, 'importSettings');
    await waitForToast(driver, 'Settings imported');
    assert.ok((await toasts(driver)).some((t) => t.startsWith('PrimeRX orders import complete: 0')));
    assert.equal(primeOrders().length, 3);
  });
});

describe('settings of both predecessor programs', () => {
  let home;
  let keyring;
  let session;
  let driver;

  before(async () => {
    home = await makeAppHome();
    keyring = await startKeyring(home);
    await writeTraySettings(home);
    await writeDesktopSettings(home);
    session = await startSession(home, { logName: 'webdriver-legacy-import-both.log' });
    ({ driver } = session);
  });

  after(async () => {
    await session?.stop();
    await keyring?.stop();
    await home?.remove();
  });

  test('asks which to import, and Start Fresh opens the wizard on the defaults', async () => {
    await byId(driver, 'legacy-import');
    assert.equal(await enabled(driver, 'importSettings'), false);
    assert.match(await textOf(driver, '#chooseSoftware'), /Pioneer Api/);
    assert.match(await textOf(driver, '#chooseLumoTray'), /Prime RX/);
    // Neither program left an order store here.
    await waitFor('both previews', async () =>
      /^0 Pioneer API orders/.test(await panelText(driver, 'PioneerApi')) && /^0 PrimeRX orders/.test(await panelText(driver, 'PrimeRX')));
    await clickId(driver, 'chooseSoftware');
    await waitFor('Import Settings to be enabled', () => enabled(driver, 'importSettings'));
    await screenshot(driver, 'legacy-import-both');

    await clickId(driver, 'startFresh');
    await byId(driver, 'setup-wizard');
    assert.match(await textOf(driver, '#softwareSelect'), /Liberty/);
  });
});

describe('the desktop program\'s settings alone', () => {
  let home;
  let keyring;
  let session;

  before(async () => {
    home = await makeAppHome();
    keyring = await startKeyring(home);
    await writeDesktopSettings(home);
    session = await startSession(home, { logName: 'webdriver-legacy-import-desktop.log' });
  });

  after(async () => {
    await session?.stop();
    await keyring?.stop();
    await home?.remove();
  });

  test('shows the system found and imports it into the wizard', async () => {
    const { driver } = session;
    await byId(driver, 'legacy-import');
    assert.match(await textOf(driver, '#legacy-import'), /Pioneer Api Found/);
    await waitFor('the Pioneer API preview', async () => /orders will be imported/.test(await panelText(driver, 'PioneerApi')));
    await screenshot(driver, 'legacy-import-desktop-only');
    await clickId(driver, 'importSettings');
    await waitForToast(driver, 'Settings imported');
    await byId(driver, 'setup-wizard');
    assert.match(await textOf(driver, '#softwareSelect'), /Pioneer Api/);
  });
});

describe('desktop settings of a system this version does not know', () => {
  let home;
  let session;

  before(async () => {
    home = await makeAppHome();
    await writeJson(join(home.env.XDG_DATA_HOME, 'LumoCourierService'), 'settings',
      { ...desktopSettings, pharmacySoftware: { default: 9 } });
    session = await startSession(home, { logName: 'webdriver-legacy-import-unknown.log' });
  });

  after(async () => {
    await session?.stop();
    await home?.remove();
  });

  test('says why they cannot be imported and leaves only Start Fresh', async () => {
    const { driver } = session;
    await byId(driver, 'legacy-import');
    assert.match(await textOf(driver, '#legacy-import'), /Unknown Found/);
    assert.equal(await enabled(driver, 'importSettings'), false);
    assert.match(await textOf(driver, '#legacy-import [role="alert"]'), /cannot import/);
    await screenshot(driver, 'legacy-import-unknown-system');
    await clickId(driver, 'startFresh');
    await byId(driver, 'setup-wizard');
  });
});
