// Window, tray and single-instance behaviour of the real binary, seen from the X server.
// No window manager runs under Xvfb: the tests send what one would (WM_DELETE_WINDOW) and
// trayer plays the desktop's XEmbed tray.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { APP_BINARY, ARTIFACTS, WINDOW_TITLE, makeAppHome } from './support/app.mjs';
import { descendantsOf, isRunning, launch, stop, waitUntilUp } from './support/processes.mjs';
import { centre, listWindows, selectionOwner, sendDeleteWindow, windowsTitled, xdotool } from './support/x11.mjs';
import { STARTUP_TIMEOUT, waitFor, within } from './support/wait.mjs';

const NO_TRAY_LINE = 'no system tray is available';

function startApp(home, name) {
  return launch(APP_BINARY, [], { env: home.env, log: join(ARTIFACTS, `lifecycle-${name}.log`) });
}

// A window to be mapped may wait for the app to start.
async function mainWindow(app, { mapped }) {
  const what = `the main window of ${app.pid} to be ${mapped ? 'mapped' : 'unmapped'}`;
  const probe = async () => (await windowsTitled(WINDOW_TITLE, app.pid)).find((w) => w.mapped === mapped);
  return mapped ? waitUntilUp(app, what, probe) : waitFor(what, probe);
}

async function hide(app) {
  const shown = await mainWindow(app, { mapped: true });
  await sendDeleteWindow(shown.id);
  await mainWindow(app, { mapped: false });
}

// The icon trayer embedded: a mapped, sized window of the app inside another client's window.
async function trayIcon(app) {
  return waitFor('the tray icon to be embedded', async () =>
    (await listWindows()).find((w) => w.pid === app.pid && !w.toplevel && w.mapped && w.width > 1 && w.height > 1));
}

async function popupMenu(app) {
  return waitFor('the tray menu to open', async () =>
    (await listWindows()).find((w) => w.pid === app.pid && w.mapped && w.type.includes('_NET_WM_WINDOW_TYPE_POPUP_MENU')));
}

describe('with a tray host', () => {
  let trayer;
  let home;
  let app;

  before(async () => {
    trayer = launch('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'request', '--height', '24'], {
      log: join(ARTIFACTS, 'trayer.log'),
    });
    await waitFor('trayer to own the system tray selection', async () => {
      if (!trayer.running()) throw new Error('trayer ended early; see trayer.log');
      return (await selectionOwner('_NET_SYSTEM_TRAY_S0')) !== 0;
    });
    home = await makeAppHome();
    app = startApp(home, 'tray-host');
  });

  after(async () => {
    await stop(app);
    await stop(trayer);
    await home?.remove();
  });

  test('the main window is shown with the product name as its title', async () => {
    const w = await mainWindow(app, { mapped: true });
    assert.equal(w.name, WINDOW_TITLE);
  });

  test('closing the window hides it and the app runs on', async () => {
    await hide(app);
    // A close that quits would end the process right after the unmap; give it that chance.
    const outcome = await Promise.race([app.exited, new Promise((r) => setTimeout(() => r('running'), 1_000))]);
    assert.equal(outcome, 'running', `the app exited after the close request: ${JSON.stringify(outcome)}`);
  });

  test('a second launch exits 0 and brings the running window back', async () => {
    const second = startApp(home, 'second-launch');
    try {
      const { code, signal } = await within(STARTUP_TIMEOUT, 'the second launch to exit', second.exited);
      assert.deepEqual({ code, signal }, { code: 0, signal: null });
    } finally {
      await stop(second);
    }
    await mainWindow(app, { mapped: true });
    const windows = await windowsTitled(WINDOW_TITLE);
    assert.deepEqual(windows.map((w) => w.pid), [app.pid], 'only the first instance has a main window');
  });

  test('a left click on the tray icon shows the hidden window', async () => {
    await hide(app);
    const icon = await trayIcon(app);
    await xdotool('mousemove', ...centre(icon).map(String), 'click', '1');
    await mainWindow(app, { mapped: true });
  });

  test('Quit in the tray menu ends the app and its web processes, with status 0', async () => {
    const helpers = await descendantsOf(app.pid);
    assert.ok(helpers.length > 0, 'no WebKit processes found under the app');
    const icon = await trayIcon(app);
    await xdotool('mousemove', ...centre(icon).map(String), 'click', '3');
    await popupMenu(app);
    // The open menu holds the keyboard grab; Up from no selection lands on the last item, Quit.
    await xdotool('key', 'Up', 'Return');
    const { code, signal } = await within(10_000, 'the app to exit', app.exited);
    assert.deepEqual({ code, signal }, { code: 0, signal: null });
    for (const { pid, exe } of helpers) await waitFor(`${exe} (${pid}) to end`, async () => !(await isRunning(pid)));
  });
});

describe('without a tray host', () => {
  let home;
  let app;
  let launchedAt;

  before(async () => {
    // trayer from the tests above gives up the selection when its connection closes
    await waitFor('no tray host on the display', async () => (await selectionOwner('_NET_SYSTEM_TRAY_S0')) === 0);
    home = await makeAppHome();
    launchedAt = Date.now();
    app = startApp(home, 'no-tray-host');
  });

  after(async () => {
    await stop(app);
    await home?.remove();
  });

  test('the app starts and logs exactly once that there is no tray', async () => {
    await mainWindow(app, { mapped: true });
    const noTrayLines = async () =>
      (await home.readLog()).split('\n').filter((l) => l.includes(NO_TRAY_LINE));
    await waitFor(`"${NO_TRAY_LINE}" in ${home.logFile}`, async () => (await noTrayLines()).length > 0);
    // A check that repeated would log again within as long as the first one took; watch that
    // long, and a little more.
    await sleep(Date.now() - launchedAt + 1_000);
    const lines = await noTrayLines();
    assert.equal(lines.length, 1, lines.join('\n'));
    assert.ok(app.running(), 'the app ended without a tray');
  });
});
