// The settings screen in the real window: every section shown, and a Save that a
// check refuses leaves the settings file as it was, byte for byte.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';

import { IDENTIFIER, makeAppHome } from './support/app.mjs';
import { startCups } from './support/cups.mjs';
import { startSession } from './support/driver.mjs';
import { startKeyring } from './support/keyring.mjs';
import { byId, clickId, screenshot, textOf, typeInto, valueOf, waitForToast } from './support/page.mjs';
import { waitFor } from './support/wait.mjs';

const STORED = {
  settings: {
    pharmacy: { currentSelection: 'CustomQR', settings: { delimiterSelect: '3', firstNamePosition: 1, lastNamePosition: 2, verboseLogging: false } },
    courier: { apiUrl: 'https://api.courier.test', apiKey: '' },
    location: {
      address1: '100 Main St', company: 'Main Street Pharmacy', suite: '', city: 'Springfield', state: 'IL',
      zipCode: '62701', contact: 'Ann Lee', phoneNumber: '217-555-0100',
    },
    printer: { selectedPrinter: 'Label_Printer', includeDescription: true, includeSpecialInstructions: false },
  },
  previousVersion: '1.0.7',
};

const headerButtons = (driver) =>
  driver.executeScript("return [...document.querySelectorAll('header button')].map((b) => b.textContent.trim())");

describe('settings screen', () => {
  let home;
  let keyring;
  let cups;
  let session;
  let driver;
  let file;

  before(async () => {
    home = await makeAppHome();
    keyring = await startKeyring(home);
    cups = await startCups();
    await cups.addQueue('Label_Printer');
    const dataDir = join(home.env.XDG_DATA_HOME, IDENTIFIER);
    await mkdir(dataDir, { recursive: true });
    file = join(dataDir, 'settings.json');
    // Written by hand with its own spacing: a rewrite of the file would show.
    await writeFile(file, JSON.stringify(STORED, null, 3));
    await keyring.store(IDENTIFIER, 'courier-api-key', 'ck_E2E-Stored-Key-2291');
    session = await startSession({ ...home, env: { ...home.env, ...cups.env } }, { logName: 'webdriver-settings-screen.log' });
    ({ driver } = session);
    await waitFor('the main screen', async () => (await headerButtons(driver)).length > 0, { timeout: 15_000 });
  });

  after(async () => {
    await session?.stop();
    await cups?.stop();
    await keyring?.stop();
    await home?.remove();
  });

  test('opens on the Pharmacy section with the stored settings, each section in turn', async () => {
    // The stored courier address is not reachable: its toast slides in over the header, then settles below it.
    await waitForToast(driver, 'Service levels could not be retrieved. Please try again');
    await waitFor('the toast below the header', () => driver.executeScript(
      "return [...document.querySelectorAll('[data-toast]')].every((t) => t.getBoundingClientRect().top >= document.querySelector('header').getBoundingClientRect().bottom)"));
    await (await driver.findElement(By.xpath("//header//button[normalize-space()='Settings']"))).click();
    await byId(driver, 'section-pharmacy');
    assert.match(await textOf(driver, '#softwareSelect'), /Custom QR/);
    await screenshot(driver, 'settings-pharmacy');
    await clickId(driver, 'section-courier');
    assert.equal(await valueOf(driver, 'courierUrl'), 'https://api.courier.test');
    assert.equal(await valueOf(driver, 'courierKey'), 'ck_E2E-Stored-Key-2291');
    await screenshot(driver, 'settings-courier');
    await clickId(driver, 'section-location');
    assert.equal(await valueOf(driver, 'location_city'), 'Springfield');
    await screenshot(driver, 'settings-location');
    await clickId(driver, 'section-printing');
    await waitFor('the stored printer', async () => (await textOf(driver, '#printerSelect')).includes('Label_Printer'));
    await screenshot(driver, 'settings-printing');
    await clickId(driver, 'section-updates');
    await waitFor('the running version', async () => (await textOf(driver, '#appVersion')) !== '');
    assert.equal((await driver.findElements(By.id('settingsSave'))).length, 0, 'the Updates section shows no Save');
    await screenshot(driver, 'settings-updates');
  });

  test('a courier address that fails its check shows why and leaves the file as it was', async () => {
    const before = await readFile(file);
    await clickId(driver, 'section-courier');
    for (const [typed, message] of [
      ['courier', 'Must be a valid URL'],
      ['http://api.courier.test', 'Must be a secure address starting with https://'],
    ]) {
      await typeInto(driver, 'courierUrl', typed);
      await clickId(driver, 'settingsSave');
      await waitForToast(driver, 'One or more validation errors occured');
      await waitFor(`the message "${message}"`, async () => (await textOf(driver, '#courierUrl-message')) === message)
        .catch(async (e) => assert.fail(`${e.message}; shown: ${await textOf(driver, '#courierUrl-message')}, typed: ${await valueOf(driver, 'courierUrl')}`));
    }
    assert.equal(await textOf(driver, '[aria-current="page"]'), 'Settings');
    await screenshot(driver, 'settings-courier-refused');
    assert.ok((await readFile(file)).equals(before), 'settings.json changed');
  });
});
