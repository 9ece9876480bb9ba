// The update check in the real window against a loopback update source that offers a
// newer version: the header's indicator appears, its popover shows both versions, and
// the package downloads and verifies.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { By, until } from 'selenium-webdriver';

import { ARTIFACTS, makeAppHome } from './support/app.mjs';
import { startSession } from './support/driver.mjs';
import { startUpdateSource } from './support/update-source.mjs';
import { waitFor } from './support/wait.mjs';

// The first check runs 5 s after the page starts.
const CHECK_TIMEOUT = 30_000;

async function screenshot(driver, name) {
  await driver.executeAsyncScript('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(done));');
  await writeFile(join(ARTIFACTS, name), Buffer.from(await driver.takeScreenshot(), 'base64'));
}

const popoverText = (driver) =>
  driver.executeScript("return document.querySelector('[data-update-popover]')?.textContent.replace(/\\s+/g, ' ').trim() ?? ''");

describe('an update source that offers a newer version', () => {
  let home;
  let source;
  let session;

  before(async () => {
    home = await makeAppHome();
    source = await startUpdateSource(home, { version: '1.0.8' });
    Object.assign(home.env, source.env);
    session = await startSession(home, { logName: 'webdriver-update.log' });
  });

  after(async () => {
    await session?.stop();
    await source?.stop();
    await home?.remove();
  });

  test('the header shows the indicator and its popover the two versions', async () => {
    const { driver } = session;
    const indicator = await driver.wait(
      until.elementLocated(By.css('header button[aria-label="Update available"]')), CHECK_TIMEOUT);
    await indicator.click();
    await waitFor('the popover', async () => (await popoverText(driver)).includes('Update Available'));
    assert.match(await popoverText(driver), /Version 1\.0\.8 is available \(current: 1\.0\.7\)/);
    await screenshot(driver, 'update-available.png');
  });

  test('"Update Now" downloads and verifies the package, then offers "Restart Now"', async () => {
    const { driver } = session;
    const updateNow = await driver.findElement(By.xpath("//button[contains(., 'Update Now')]"));
    await updateNow.click();
    await waitFor('the download to finish', async () => (await popoverText(driver)).includes('Ready to Update'),
      { timeout: CHECK_TIMEOUT });
    assert.ok(await driver.findElement(By.xpath("//button[contains(., 'Restart Now')]")));
    await screenshot(driver, 'update-ready.png');
    const log = await home.readLog();
    assert.match(log, /version 1\.0\.8 downloaded and verified/);
  });
});
