// GTK's native folder chooser as the app opens it, driven with xdotool: a folder typed
// into its location bar and accepted, or the chooser cancelled.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

import { WINDOW_TITLE } from './app.mjs';
import { waitFor } from './wait.mjs';
import { listWindows, xdotool } from './x11.mjs';

// GTK's chooser starts in Recent files, where a typed folder cannot be accepted; these
// desktop settings start it in the working folder instead. Answers the environment to add.
export async function startChooserInWorkingFolder(home) {
  const settings = join(home.env.XDG_CONFIG_HOME, 'glib-2.0', 'settings');
  await mkdir(settings, { recursive: true });
  await writeFile(join(settings, 'keyfile'), "[org/gtk/settings/file-chooser]\nstartup-mode='cwd'\n");
  return { GSETTINGS_BACKEND: 'keyfile' };
}

export function folderChooser(appPid) {
  // The app's mapped top-level windows other than the main one.
  const dialogs = async () =>
    (await listWindows()).filter((w) => w.pid === appPid && w.toplevel && w.mapped && w.name !== WINDOW_TITLE);

  // The chooser that is open now; `after` is one that has closed already and must not count.
  async function openDialog(after) {
    const dialog = await waitFor('the folder chooser to open', async () =>
      (await dialogs()).find((w) => w.id !== after?.id));
    // No window manager gives it the focus; the keys below go to the focused window.
    await xdotool('windowfocus', '--sync', String(dialog.id));
    return dialog;
  }

  // Presses `key` until the chooser closes: a key that lands while the chooser is still
  // completing the typed path is taken by the completion.
  async function pressUntilClosed(dialog, key) {
    for (let tries = 0; tries < 5; tries++) {
      await xdotool('key', key);
      try {
        return await waitFor('the folder chooser to close', async () =>
          !(await dialogs()).some((w) => w.id === dialog.id), { timeout: 1_000 });
      } catch {
        // still open: press again
      }
    }
    throw new Error(`the folder chooser did not close on ${key}`);
  }

  async function choose(folder, after) {
    const dialog = await openDialog(after);
    await xdotool('key', '--clearmodifiers', 'ctrl+l');
    await xdotool('type', '--delay', '20', folder);
    await pressUntilClosed(dialog, 'Return');
  }

  async function cancel() {
    const dialog = await openDialog();
    await pressUntilClosed(dialog, 'Escape');
    return dialog;
  }

  return { dialogs, openDialog, choose, cancel };
}
