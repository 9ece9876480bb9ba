// The update check in the real window against a loopback update source that offers a
// newer version: the header's indicator appears, its popover shows both versions, and
// the package downloads and verifies; a package not signed for the offered version is
// refused in words and not kept.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { By, until } from 'selenium-webdriver';

import { ARTIFACTS, IDENTIFIER, makeAppHome } from './support/app.mjs';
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

// The app in a fresh home against an update source offering 1.0.8, for one describe block.
function appWithUpdateSource(sourceOptions, logName) {
  const running = {};
  before(async () => {
    running.home = await makeAppHome();
    running.source = await startUpdateSource(running.home, { version: '1.0.8', ...sourceOptions });
    Object.assign(running.home.env, running.source.env);
    running.session = await startSession(running.home, { logName });
  });
  after(async () => {
    await running.session?.stop();
    await running.source?.stop();
    await running.home?.remove();
  });
  return running;
}

async function openPopover(driver) {
  const indicator = await driver.wait(
    until.elementLocated(By.css('header button[aria-label="Update available"]')), CHECK_TIMEOUT);
  await indicator.click();
  try {
    await waitFor('the popover', async () => (await popoverText(driver)).includes('Update Available'));
  } catch (error) {
    // What the header shows instead tells a closed popover from one showing an error.
    const seen = await driver.executeScript(`const b = document.querySelector('[data-update-indicator]');
      return { expanded: b?.getAttribute('aria-expanded') ?? 'no indicator', popover: arguments[0] };`,
    await popoverText(driver));
    throw new Error(`${error.message}: indicator expanded ${seen.expanded}, popover "${seen.popover}"`);
  }
}

describe('an update source that offers a newer version', () => {
  const running = appWithUpdateSource({}, 'webdriver-update.log');

  test('the header shows the indicator and its popover the two versions', async () => {
    const { driver } = running.session;
    await openPopover(driver);
    assert.match(await popoverText(driver), /Version 1\.0\.8 is available \(current: 1\.0\.7\)/);
    await screenshot(driver, 'update-available.png');
  });

  test('"Update Now" downloads and verifies the package, then offers "Restart Now"', async () => {
    const { driver } = running.session;
    const updateNow = await driver.findElement(By.xpath("//button[contains(., 'Update Now')]"));
    await updateNow.click();
    await waitFor('the download to finish', async () => (await popoverText(driver)).includes('Ready to Update'),
      { timeout: CHECK_TIMEOUT });
    assert.ok(await driver.findElement(By.xpath("//button[contains(., 'Restart Now')]")));
    await screenshot(driver, 'update-ready.png');
    const log = await running.home.readLog();
    assert.match(log, /version 1\.0\.8 downloaded and verified/);
  });
});

const refusals = [
  { name: 'an older release replayed as 1.0.8', trustedComment: 'version:1.0.6', shot: 'update-replayed',
    message: 'The downloaded update was refused and deleted: the package is signed for version 1.0.6, not 1.0.8.' },
  { name: 'a package signed without a version', trustedComment: 'timestamp:1765800000\tfile:old.deb\thashed',
    shot: 'update-unversioned',
    message: "The downloaded update was refused and deleted: the package's signature does not say which version it is for." },
];

for (const { name, trustedComment, message, shot } of refusals) {
  describe(`an update source that offers ${name}`, () => {
    const running = appWithUpdateSource({ trustedComment }, `webdriver-${shot}.log`);

    test('"Update Now" refuses the package in words and leaves nothing in the update cache', async () => {
      const { driver } = running.session;
      await openPopover(driver);
      await (await driver.findElement(By.xpath("//button[contains(., 'Update Now')]"))).click();
      await waitFor('the refusal', async () => (await popoverText(driver)).includes('Update Error'),
        { timeout: CHECK_TIMEOUT });
      assert.equal(await popoverText(driver), `Update Error${message}`);
      await screenshot(driver, `${shot}.png`);
      const cache = join(running.home.env.XDG_CACHE_HOME, IDENTIFIER, 'updates');
      assert.deepEqual(await readdir(cache), []);
      assert.doesNotMatch(await running.home.readLog(), /downloaded and verified/);
    });
  });
}
