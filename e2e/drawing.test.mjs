// The page drawn without compositing, as the app draws it when told to.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';

import { APP_BINARY, ARTIFACTS, WINDOW_TITLE, makeAppHome } from './support/app.mjs';
import { launch, stop, waitUntilUp } from './support/processes.mjs';
import { coloursIn, windowsTitled } from './support/x11.mjs';
import { waitFor } from './support/wait.mjs';

// A GL driver in the app's own process: Mesa's (with LLVM for its software renderer) or any DRI driver.
const GL_DRIVER = /\/dri\/|lib(GLX|EGL)_mesa\.so|libLLVM/;

function hasRenderNode() {
  try {
    return readdirSync('/dev/dri').some((name) => name.startsWith('renderD'));
  } catch {
    return false;
  }
}

let home;
let app;

after(async () => {
  await stop(app);
  await home?.remove();
});

test('with compositing off the page is drawn and no GL driver is loaded into the app', async () => {
  home = await makeAppHome();
  app = launch(APP_BINARY, [], {
    env: { ...home.env, VERUDORAZ_COMPOSITING: 'off' },
    log: join(ARTIFACTS, 'drawing-compositing-off.log'),
  });
  const window = await waitUntilUp(app, 'the main window to be mapped', async () =>
    (await windowsTitled(WINDOW_TITLE, app.pid)).find((w) => w.mapped));
  // A blank window shows its one background colour; the page's first screen shows many.
  await waitFor('the page to be drawn in the window', async () => (await coloursIn(window.id)) > 4, {
    timeout: 20_000,
  });
  // Where a GPU is there, WebKit asks GL for its device, which may load the GPU's driver.
  if (hasRenderNode()) return;
  const maps = await readFile(`/proc/${app.pid}/maps`, 'utf8');
  const drivers = [...new Set(maps.split('\n').filter((l) => GL_DRIVER.test(l)).map((l) => l.split(/\s+/).pop()))];
  assert.deepEqual(drivers, [], 'GL driver libraries mapped into the app process');
});
