// The first run in the real window against the real backend: the wizard walked
// step by step, a printer from a private cupsd, the settings file and the
// credential store as the wizard leaves them, and no secret in the logs.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readdir, readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';

import { IDENTIFIER, makeAppHome } from './support/app.mjs';
import { startCups } from './support/cups.mjs';
import { startSession } from './support/driver.mjs';
import { folderChooser, startChooserInWorkingFolder } from './support/folder-chooser.mjs';
import { startKeyring } from './support/keyring.mjs';
import {
  byId, choose, clickId, enabled, optionsOf, screenshot, textOf, typeInto, valueOf, waitForToast,
} from './support/page.mjs';
import { waitFor } from './support/wait.mjs';

const COURIER_KEY = 'ck_E2E-Courier-Key-7731';
const PRINTER = 'Label_Printer';
const location = {
  location_company: 'Main Street Pharmacy', location_address1: '100 Main St', location_suite: 'Ste 4',
  location_city: 'Springfield', location_state: 'IL', location_zip: '62701', location_contact: 'Ann Lee',
  location_phone: '217-555-0100',
};

async function allLogs(home) {
  const dir = dirname(home.logFile);
  const names = await readdir(dir).catch(() => []);
  return (await Promise.all(names.map((n) => readFile(join(dir, n), 'utf8')))).join('\n');
}

const stepTitle = (driver) =>
  driver.executeScript('return document.querySelector(\'[aria-current="step"]\')?.getAttribute("aria-label") ?? null');

describe('first run: the setup wizard', () => {
  let home;
  let keyring;
  let cups;
  let session;
  let driver;

  before(async () => {
    home = await makeAppHome();
    keyring = await startKeyring(home);
    cups = await startCups();
    await cups.addQueue(PRINTER);
    await cups.addQueue('Office_Laser');
    session = await startSession({ ...home, env: { ...home.env, ...cups.env } }, { logName: 'webdriver-setup-wizard.log' });
    ({ driver } = session);
  });

  after(async () => {
    await session?.stop();
    await cups?.stop();
    await keyring?.stop();
    await home?.remove();
  });

  test('step 0 offers the eight systems with Liberty chosen', async () => {
    await byId(driver, 'setup-wizard');
    assert.equal(await textOf(driver, '#setup-wizard h2'), 'Welcome to Quenbrook');
    assert.match(await textOf(driver, '#softwareSelect'), /Liberty/);
    assert.deepEqual(await optionsOf(driver, 'softwareSelect'), [
      'Liberty', 'Pioneer', 'Database', 'Pioneer Api', 'Script Pro', 'Custom QR', 'Prime RX', 'Computer RX',
    ]);
    await choose(driver, 'softwareSelect', 'Custom QR');
    await screenshot(driver, 'wizard-0-software');
    await clickId(driver, 'setupNext');
  });

  test('step 1 shows the chosen system\'s page', async () => {
    await waitFor('the Pharmacy step', async () => (await stepTitle(driver)) === 'Pharmacy');
    assert.equal(await textOf(driver, '#setupBack'), 'Back to Software Select');
    await screenshot(driver, 'wizard-1-pharmacy');
    await clickId(driver, 'setupNext');
  });

  test('step 2 takes only an https courier address', async () => {
    await waitFor('the Courier step', async () => (await stepTitle(driver)) === 'Courier');
    await typeInto(driver, 'courierKey', COURIER_KEY);
    await typeInto(driver, 'courierUrl', 'http://api.courier.test');
    assert.equal(await enabled(driver, 'setupNext'), false);
    await typeInto(driver, 'courierUrl', 'https://api.courier.test');
    await waitFor('Next to be enabled', () => enabled(driver, 'setupNext'));
    await screenshot(driver, 'wizard-2-courier');
    await clickId(driver, 'setupNext');
  });

  test('step 3 takes the ship-from address', async () => {
    await waitFor('the Location step', async () => (await stepTitle(driver)) === 'Location');
    for (const [id, text] of Object.entries(location)) await typeInto(driver, id, text);
    await screenshot(driver, 'wizard-3-location');
    await clickId(driver, 'setupNext');
  });

  test('step 4 lists the installed printers and prints a test label', async () => {
    await waitFor('the Printing step', async () => (await stepTitle(driver)) === 'Printing');
    assert.deepEqual((await optionsOf(driver, 'printerSelect')).sort(), ['Label_Printer', 'Office_Laser']);
    await choose(driver, 'printerSelect', PRINTER);
    await clickId(driver, 'printer_description');
    await clickId(driver, 'testPrint');
    await waitFor('the test print to end', () => enabled(driver, 'testPrint'));
    await screenshot(driver, 'wizard-4-printing');
    assert.equal(await textOf(driver, '#setup-wizard [role="alert"]'), null);
    assert.equal(await textOf(driver, '#setup-wizard [role="status"]:not(svg)'), `Print job sent to ${PRINTER}`);
  });

  test('Finish stores the settings without secrets and the key in the credential store', async () => {
    await clickId(driver, 'setupNext');
    const file = join(home.env.XDG_DATA_HOME, IDENTIFIER, 'settings.json');
    const written = await waitFor('settings.json', () => readFile(file, 'utf8').catch(() => null));
    assert.deepEqual(JSON.parse(written), {
      settings: {
        pharmacy: { currentSelection: 'CustomQR', settings: { delimiterSelect: '3', verboseLogging: false } },
        courier: { apiUrl: 'https://api.courier.test', apiKey: '' },
        location: {
          address1: location.location_address1, company: location.location_company, suite: location.location_suite,
          city: location.location_city, state: location.location_state, zipCode: location.location_zip,
          contact: location.location_contact, phoneNumber: location.location_phone,
        },
        printer: { selectedPrinter: PRINTER, includeDescription: true, includeSpecialInstructions: false },
      },
    });
    assert.equal(await keyring.lookup(IDENTIFIER, 'courier-api-key'), COURIER_KEY);

    const logs = await waitFor('the final settings line', async () => {
      const text = await allLogs(home);
      return text.includes('Final settings: ') && text;
    });
    assert.ok(!logs.includes(COURIER_KEY), 'the courier key reached a log file');
  });

  test('Finish lands on "/" with Home and Settings', async () => {
    const buttons = await waitFor('the main screen', async () => {
      const shown = await driver.executeScript("return [...document.querySelectorAll('header button')].map((b) => b.textContent.trim())");
      return shown.length > 0 && shown;
    }, { timeout: 15_000 });
    assert.deepEqual(buttons, ['Home', 'Settings']);
    assert.equal(await textOf(driver, 'header button[aria-current="page"]'), 'Home');
    await byId(driver, 'barcode_search');
  });
});

describe('first run with Prime RX: folders from the folder chooser', () => {
  let home;
  let keyring;
  let session;
  let driver;
  let chooser;
  let folders;

  before(async () => {
    home = await makeAppHome();
    folders = { import: join(home.home, 'Pharmacy Exchange', 'import'), export: join(home.home, 'Pharmacy Exchange', 'export') };
    for (const folder of Object.values(folders)) await mkdir(folder, { recursive: true });
    keyring = await startKeyring(home);
    const chooserEnv = await startChooserInWorkingFolder(home);
    session = await startSession({ ...home, env: { ...home.env, ...chooserEnv } }, { logName: 'webdriver-setup-wizard-prime.log' });
    ({ driver } = session);
    chooser = folderChooser(session.appPid);
  });

  after(async () => {
    await session?.stop();
    await keyring?.stop();
    await home?.remove();
  });

  test('the Pharmacy step takes both folders through Browse Folder', async () => {
    await byId(driver, 'setup-wizard');
    await choose(driver, 'softwareSelect', 'Prime RX');
    await clickId(driver, 'setupNext');
    await waitFor('the Prime RX page', async () => (await textOf(driver, '#pharmacySettings'))?.includes('Prime RX Settings'));
    // The courier comes in the next step, so its price levels cannot be listed yet.
    await waitForToast(driver, 'Service levels could not be retrieved. Please try again');
    assert.equal(await enabled(driver, 'setupNext'), false);
    for (const [id, folder] of [['primeImportPath', folders.import], ['primeExportPath', folders.export]]) {
      await clickId(driver, `${id}-browse`);
      await chooser.choose(folder);
      await waitFor(`${id} to hold the chosen folder`, async () => (await valueOf(driver, id)) === folder);
    }
    await waitFor('Next to be enabled', () => enabled(driver, 'setupNext'));
    await screenshot(driver, 'wizard-1-pharmacy-prime-rx');
    await clickId(driver, 'setupNext');
  });

  test('the other steps, then Finish stores the folders', async () => {
    await waitFor('the Courier step', async () => (await stepTitle(driver)) === 'Courier');
    await typeInto(driver, 'courierKey', COURIER_KEY);
    await typeInto(driver, 'courierUrl', 'https://api.courier.test');
    await clickId(driver, 'setupNext');
    await waitFor('the Location step', async () => (await stepTitle(driver)) === 'Location');
    for (const [id, text] of Object.entries(location)) await typeInto(driver, id, text);
    await clickId(driver, 'setupNext');
    await waitFor('the Printing step', async () => (await stepTitle(driver)) === 'Printing');
    await clickId(driver, 'setupNext');

    const file = join(home.env.XDG_DATA_HOME, IDENTIFIER, 'settings.json');
    const written = JSON.parse(await waitFor('settings.json', () => readFile(file, 'utf8').catch(() => null)));
    assert.deepEqual(written.settings.pharmacy, {
      currentSelection: 'PrimeRX',
      settings: {
        primeImportPath: folders.import, primeExportPath: folders.export, createNewLine: false, verboseLogging: false,
        locationDefaults: { defaultPriceLevelId: '', defaultPriceLevelString: '', refreshRate: 1, deliveryHistory: 7 },
      },
    });
  });

  test('Finish lands on "/"', { todo: 'the PrimeRx board adapter is not built yet: its initialisation fails with "No plugin found for PrimeRX"' }, async () => {
    const buttons = await waitFor('the main screen', async () => {
      const shown = await driver.executeScript("return [...document.querySelectorAll('header button')].map((b) => b.textContent.trim())");
      return shown.length > 0 && shown;
    }, { timeout: 15_000 });
    assert.deepEqual(buttons, ['Home', 'Settings']);
  });
});
