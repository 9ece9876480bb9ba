// Page start-up against the real backend: the settings file and the credential store decide
// between the first-run screens and the main screens.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { By, until } from 'selenium-webdriver';

import { IDENTIFIER, makeAppHome, writeStoredSettings } from './support/app.mjs';
import { startSession } from './support/driver.mjs';
import { startKeyring } from './support/keyring.mjs';
import { waitFor } from './support/wait.mjs';

const ELEMENT_TIMEOUT = 15_000;

const headerButtons = (driver) =>
  driver.executeScript("return [...document.querySelectorAll('header button')].map((b) => b.textContent.trim())");

describe('first start with an empty app-data folder', () => {
  let home;
  let session;

  before(async () => {
    home = await makeAppHome();
    session = await startSession(home, { logName: 'webdriver-first-start.log' });
  });

  after(async () => {
    await session?.stop();
    await home?.remove();
  });

  test('shows the header without navigation and logs that setup is needed', async () => {
    const { driver } = session;
    await driver.wait(until.elementLocated(By.id('setup-wizard')), ELEMENT_TIMEOUT);
    await driver.wait(until.elementLocated(By.css('header img[src="/images/logo_white.png"]')), ELEMENT_TIMEOUT);
    assert.deepEqual(await headerButtons(driver), []);
    await waitFor('the first-run line in the log file', async () =>
      (await home.readLog()).includes('First-time setup detected, skipping plugin initialization'));
  });
});

describe('start with stored settings and credentials', () => {
  let home;
  let keyring;
  let session;

  before(async () => {
    home = await makeAppHome();
    keyring = await startKeyring(home);
    await writeStoredSettings(home, {
      currentSelection: 'CustomQR', settings: { delimiterSelect: '3', firstNamePosition: 1, verboseLogging: false },
    });
    await keyring.store(IDENTIFIER, 'courier-api-key', 'e2e-courier-key');
    session = await startSession(home, { logName: 'webdriver-stored-settings.log' });
  });

  after(async () => {
    await session?.stop();
    await keyring?.stop();
    await home?.remove();
  });

  // Passes once the Custom QR adapter is registered; until then its system fails to initialise.
  test('shows the header with Home and Settings', async () => {
    const { driver } = session;
    await driver.wait(until.elementLocated(By.css('main')), ELEMENT_TIMEOUT);
    assert.deepEqual(await headerButtons(driver), ['Home', 'Settings']);
    assert.ok(!(await home.readLog()).includes('First-time setup detected'));
  });
});

describe('start with a settings file nested without bound', () => {
  let home;
  let session;

  before(async () => {
    home = await makeAppHome();
    const dataDir = join(home.env.XDG_DATA_HOME, IDENTIFIER);
    await mkdir(dataDir, { recursive: true });
    const depth = 200_000;
    await writeFile(join(dataDir, 'settings.json'), `{"settings":${'['.repeat(depth)}${']'.repeat(depth)}}`);
    session = await startSession(home, { logName: 'webdriver-deep-settings.log' });
  });

  after(async () => {
    await session?.stop();
    await home?.remove();
  });

  test('takes the file for damaged and starts with the first-run screens', async () => {
    const { driver } = session;
    await driver.wait(until.elementLocated(By.id('setup-wizard')), ELEMENT_TIMEOUT);
    await waitFor('the damaged-file line in the log file', async () =>
      (await home.readLog()).includes('settings.json is damaged (it nests deeper than 256 levels)'));
  });
});
