// The main window as a user sees it, driven through WebKitWebDriver.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { By, until } from 'selenium-webdriver';

import { APP_BINARY, ARTIFACTS, makeAppHome } from './support/app.mjs';
import { startSession } from './support/driver.mjs';
import { descendantsOf, isRunning } from './support/processes.mjs';
import { waitFor, within } from './support/wait.mjs';

const ELEMENT_TIMEOUT = 15_000;

function pngSize(png) {
  assert.equal(png.subarray(0, 8).toString('hex'), '89504e470d0a1a0a', 'screenshot is not a PNG');
  return { width: png.readUInt32BE(16), height: png.readUInt32BE(20) };
}

describe('main window under WebDriver', () => {
  let home;
  let session;
  let driver;
  let appPid;

  before(async () => {
    home = await makeAppHome();
    session = await startSession(home);
    ({ driver, appPid } = session);
  });

  after(async () => {
    await session?.stop(); // also ends an app the session left behind
    await home?.remove();
  });

  test('shows the red header with the product logo served from the embedded page', async () => {
    const logo = await driver.wait(until.elementLocated(By.css('header img')), ELEMENT_TIMEOUT);
    assert.equal(await logo.getAttribute('src'), 'app://main/images/logo_white.png');
    await driver.wait(async () => (await logo.getAttribute('naturalWidth')) === '1200', ELEMENT_TIMEOUT);
    const header = await driver.findElement(By.css('header'));
    assert.equal(await header.getCssValue('background-color'), 'rgb(211, 0, 0)');
  });

  test('the window is 1360x800 and a screenshot of it is saved', async () => {
    const rect = await driver.manage().window().getRect();
    assert.deepEqual({ width: rect.width, height: rect.height }, { width: 1360, height: 800 });
    // The text can be in the DOM a frame before it is painted; wait for two frames.
    await driver.executeAsyncScript('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(done));');
    const png = Buffer.from(await driver.takeScreenshot(), 'base64');
    assert.deepEqual(pngSize(png), { width: 1360, height: 800 });
    await writeFile(join(ARTIFACTS, 'main-window.png'), png);
  });

  test('ending the session closes the window and the app exits with its web processes', async () => {
    const helpers = await descendantsOf(appPid); // WebKit's network and web processes
    assert.ok(helpers.length > 0, 'no WebKit processes found under the app');
    await within(10_000, 'Delete Session', driver.quit());
    for (const { pid, exe } of [{ pid: appPid, exe: APP_BINARY }, ...helpers])
      await waitFor(`${exe} (${pid}) to end`, async () => !(await isRunning(pid)));
  });
});
