// The main window as a user sees it, driven through WebKitWebDriver.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { Builder, By, until } from 'selenium-webdriver';

import { APP_BINARY, ARTIFACTS, PRODUCT_VERSION, WINDOW_TITLE, makeAppHome } from './support/app.mjs';
import { childrenOf, descendantsOf, isRunning, launch, stop } from './support/processes.mjs';
import { waitFor, within } from './support/wait.mjs';

const ELEMENT_TIMEOUT = 15_000;
// New Session never answers when the app does not allow automation.
const SESSION_TIMEOUT = 30_000;

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function driverReady(url) {
  try {
    const res = await fetch(`${url}/status`, { signal: AbortSignal.timeout(1_000) });
    return res.ok && (await res.json()).value?.ready === true;
  } catch {
    return false;
  }
}

function pngSize(png) {
  assert.equal(png.subarray(0, 8).toString('hex'), '89504e470d0a1a0a', 'screenshot is not a PNG');
  return { width: png.readUInt32BE(16), height: png.readUInt32BE(20) };
}

describe('main window under WebDriver', () => {
  let home;
  let webDriver;
  let driver;
  let appPid;

  before(async () => {
    home = await makeAppHome();
    const port = await freePort();
    const url = `http://127.0.0.1:${port}`;
    // The driver starts the app with its own environment, so the temp home goes to the driver.
    // Compositing stays on here: with it off (WebKitGTK 2.50) a screenshot of a page that has
    // finished painting never answers.
    const env = { ...home.env };
    delete env.WEBKIT_DISABLE_COMPOSITING_MODE;
    webDriver = launch('WebKitWebDriver', [`--port=${port}`], {
      env,
      log: join(ARTIFACTS, 'webdriver.log'),
      group: true,
    });
    await waitFor('WebKitWebDriver /status', () => {
      if (!webDriver.running()) throw new Error('WebKitWebDriver ended early; see webdriver.log');
      return driverReady(url);
    });

    driver = new Builder()
      .usingServer(url)
      .withCapabilities({
        browserName: WINDOW_TITLE,
        'webkitgtk:browserOptions': { binary: APP_BINARY, args: ['--automation'] },
      })
      .build();
    await within(SESSION_TIMEOUT, 'the WebDriver session', driver.getSession());
    const app = (await childrenOf(webDriver.pid)).find((c) => c.exe === APP_BINARY);
    assert.ok(app, 'the driver did not start the app binary');
    appPid = app.pid;
  });

  after(async () => {
    await stop(webDriver); // also ends an app the session left behind
    await home?.remove();
  });

  test('shows the product name and the version the backend reports', async () => {
    const name = await driver.wait(until.elementLocated(By.css('h1#product-name')), ELEMENT_TIMEOUT);
    await driver.wait(until.elementTextIs(name, WINDOW_TITLE), ELEMENT_TIMEOUT);
    // The version arrives through the bridge after the first render.
    const version = await driver.wait(until.elementLocated(By.id('product-version')), ELEMENT_TIMEOUT);
    await driver.wait(until.elementTextIs(version, `Version ${PRODUCT_VERSION}`), ELEMENT_TIMEOUT);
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
