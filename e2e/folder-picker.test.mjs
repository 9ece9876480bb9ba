// The folder picker as the page uses it: the real GTK chooser, driven with xdotool,
// and the page's other calls while it is open.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';

import { makeAppHome } from './support/app.mjs';
import { POST_TO_BRIDGE, startSession } from './support/driver.mjs';
import { folderChooser, startChooserInWorkingFolder } from './support/folder-chooser.mjs';
import { waitFor } from './support/wait.mjs';

describe('folder picker', () => {
  let home;
  let session;
  let driver;
  let appPid;
  let dialogs;
  let openDialog;
  let choose;
  let cancel;
  let calls = 0;

  // Starts a page call and leaves it running; the page keeps its answer.
  async function start(cmd, args = {}) {
    const id = `call${++calls}`;
    await driver.executeScript(
      `const [id, cmd, args] = arguments;
       window.__calls = window.__calls || {};
       window.__calls[id] = { state: 'pending' };
       ${POST_TO_BRIDGE}
       postToBridge({ cmd, args: JSON.stringify(args) }).then((text) => JSON.parse(text)).then(
         (reply) => { window.__calls[id] = { state: 'answered', reply }; },
         (e) => { window.__calls[id] = { state: 'failed', error: String(e) }; });`,
      id, cmd, args);
    return id;
  }

  const state = (id) => driver.executeScript('return window.__calls[arguments[0]];', id);

  async function answer(id) {
    const s = await waitFor(`the answer to ${id}`, async () => {
      const s = await state(id);
      return s.state === 'pending' ? null : s;
    });
    assert.equal(s.state, 'answered', `the bridge failed: ${s.error}`);
    return s.reply;
  }

  before(async () => {
    home = await makeAppHome();
    const chooserEnv = await startChooserInWorkingFolder(home);
    session = await startSession({ ...home, env: { ...home.env, ...chooserEnv } }, { logName: 'webdriver-folder-picker.log' });
    ({ driver, appPid } = session);
    ({ dialogs, openDialog, choose, cancel } = folderChooser(appPid));
  });

  after(async () => {
    await session?.stop();
    await home?.remove();
  });

  test('a chosen folder comes back as its full path, backslashes and all', async () => {
    const folder = join(home.home, 'labels out', 'back\\slash');
    await mkdir(folder, { recursive: true });
    const call = await start('pick_folder', { app: 'ignored', extra: 1 });
    await choose(folder);
    assert.deepEqual(await answer(call), { ok: true, value: folder });
  });

  test('cancelling the chooser answers null', async () => {
    const call = await start('pick_folder');
    await cancel();
    assert.deepEqual(await answer(call), { ok: true, value: null });
  });

  test('calls made while the chooser is open wait for it, then run in order', async () => {
    const first = await start('pick_folder');
    await openDialog();
    const devMode = await start('is_dev_mode');
    const second = await start('pick_folder');
    // The page stays responsive (this script runs), but neither call has run.
    await new Promise((r) => setTimeout(r, 500));
    assert.equal((await state(devMode)).state, 'pending');
    assert.equal((await state(second)).state, 'pending');
    assert.equal((await dialogs()).length, 1, 'a second chooser opened while the first was open');

    const folder = join(home.home, 'second');
    await mkdir(folder);
    const firstDialog = await cancel();
    assert.deepEqual(await answer(first), { ok: true, value: null });
    assert.deepEqual(await answer(devMode), { ok: true, value: false });
    await choose(folder, firstDialog);
    assert.deepEqual(await answer(second), { ok: true, value: folder });
  });
});
