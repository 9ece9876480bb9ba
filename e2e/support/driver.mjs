// A WebDriver session on the real app: WebKitWebDriver on a free port, the app
// started by it with a temp home.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { Builder } from 'selenium-webdriver';

import { APP_BINARY, ARTIFACTS, WINDOW_TITLE } from './app.mjs';
import { freePort } from './ports.mjs';
import { childrenOf, launch, stop, waitUntilUp } from './processes.mjs';
import { STARTUP_TIMEOUT, within } from './wait.mjs';

async function driverReady(url) {
  try {
    const res = await fetch(`${url}/status`, { signal: AbortSignal.timeout(1_000) });
    return res.ok && (await res.json()).value?.ready === true;
  } catch {
    return false;
  }
}

// The driver starts the app with its own environment, so the home goes to the driver.
// Compositing stays on, forced through the app's own switch whatever the caller's
// environment says: with it off (WebKitGTK 2.50) a screenshot of a page that has
// finished painting never answers.
export async function startSession(home, { logName = 'webdriver.log' } = {}) {
  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  const env = { ...home.env, VERUDORAZ_COMPOSITING: 'on' };
  delete env.WEBKIT_DISABLE_COMPOSITING_MODE;
  const webDriver = launch('WebKitWebDriver', [`--port=${port}`], { env, log: join(ARTIFACTS, logName), group: true });
  await waitUntilUp(webDriver, 'WebKitWebDriver /status', () => driverReady(url));
  const driver = new Builder()
    .usingServer(url)
    .withCapabilities({
      browserName: WINDOW_TITLE,
      'webkitgtk:browserOptions': { binary: APP_BINARY, args: ['--automation'] },
    })
    .build();
  // New Session starts the app; it never answers when the app does not allow automation.
  await within(STARTUP_TIMEOUT, 'the WebDriver session', driver.getSession());
  const app = (await childrenOf(webDriver.pid)).find((c) => c.exe === APP_BINARY);
  assert.ok(app, 'the driver did not start the app binary');
  return { driver, webDriver, appPid: app.pid, stop: () => stop(webDriver) };
}

// In-page script: postToBridge(message) posts to the native bridge as the page's own
// module does and resolves with the answer's JSON text, which the native side sends
// as the rejection's message (undefined when it sent none).
export const POST_TO_BRIDGE = `const postToBridge = (message) =>
  window.webkit.messageHandlers.bridge.postMessage(message).then(() => undefined, (e) => e?.message);`;

// Calls the native bridge from the page and returns the reply, parsed from the JSON
// text the native side answers with: {ok: true, value} or {ok: false, error}.
export function bridgeCall(driver, cmd, args = {}) {
  return driver.executeAsyncScript(
    `const [cmd, args, done] = arguments;
     ${POST_TO_BRIDGE}
     postToBridge({ cmd, args: JSON.stringify(args) })
       .then((text) => JSON.parse(text))
       .then(done, (e) => done({ thrown: String(e) }));`,
    cmd,
    args,
  );
}
