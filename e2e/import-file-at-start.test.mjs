// A file in the watched PrimeRX folder that no import can take, here 100 MB of blank
// lines as a damaged export might leave, must not keep the app from starting: the
// watcher takes a file it finds there at once, at every start. The app comes up,
// the log says why the file was left, and the file stays as it was.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, open, stat } from 'node:fs/promises';
import { join } from 'node:path';

import { APP_BINARY, ARTIFACTS, WINDOW_TITLE, makeAppHome, writeStoredSettings } from './support/app.mjs';
import { launch, stop } from './support/processes.mjs';
import { waitFor } from './support/wait.mjs';
import { windowsTitled } from './support/x11.mjs';

const FILE_SIZE = 100 * 1024 * 1024;
const REFUSED = 'far more than an export holds: it is not read and is left as it is';

// Made here, never kept in the tree.
async function writeBlankLines(file, size) {
  const handle = await open(file, 'w');
  const chunk = Buffer.alloc(1024 * 1024, '\n');
  try {
    for (let written = 0; written < size; written += chunk.length) await handle.write(chunk);
  } finally {
    await handle.close();
  }
}

let home;
let app;
after(async () => {
  await stop(app);
  await home?.remove();
});

test('the app starts, twice, with a huge import.csv of blank lines waiting', async () => {
  home = await makeAppHome();
  const folders = { in: join(home.home, 'prime-in'), out: join(home.home, 'prime-out') };
  for (const folder of Object.values(folders)) await mkdir(folder, { recursive: true });
  await writeStoredSettings(home, {
    currentSelection: 'PrimeRX',
    settings: {
      primeImportPath: folders.in,
      primeExportPath: folders.out,
      createNewLine: false,
      verboseLogging: true,
      locationDefaults: { defaultPriceLevelId: '3', defaultPriceLevelString: 'Same Day', refreshRate: 1, deliveryHistory: 7 },
    },
  });
  const file = join(folders.in, 'import.csv');
  await writeBlankLines(file, FILE_SIZE);
  const before = await stat(file);

  for (const launchNumber of [1, 2]) {
    // A start may rotate the log away; what this launch adds comes after the old text.
    const earlier = await home.readLog();
    const added = (text) => (text.startsWith(earlier) ? text.slice(earlier.length) : text);
    app = launch(APP_BINARY, [], { env: home.env, log: join(ARTIFACTS, `import-file-at-start-${launchNumber}.log`) });
    const alive = () => {
      if (!app.running()) throw new Error(`the app ended at launch ${launchNumber}; see import-file-at-start-${launchNumber}.log`);
    };
    await waitFor(`the main window at launch ${launchNumber}`, async () => {
      alive();
      return (await windowsTitled(WINDOW_TITLE, app.pid)).some((w) => w.mapped);
    }, { timeout: 30_000 });
    await waitFor(`the refusal in the log at launch ${launchNumber}`, async () => {
      alive();
      return added(await home.readLog()).includes(REFUSED);
    }, { timeout: 30_000 });
    alive();
    await stop(app);
  }

  const after = await stat(file);
  assert.deepEqual([after.size, after.mtimeMs, after.ino], [before.size, before.mtimeMs, before.ino]);
});
