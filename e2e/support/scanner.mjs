// A keyboard-wedge scanner as the X server sees one: the code's characters as key
// events 2 ms apart and an Enter, into the app's window, wherever the page's focus
// is. WebDriver's keys are not this: they come one at a time, each when the page
// is ready for it.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import { WINDOW_TITLE } from './app.mjs';
import { waitFor } from './wait.mjs';
import { windowsTitled, xdotool } from './x11.mjs';

const run = promisify(execFile);

// Makes the page busy for `ms` at its `atKey`-th key press, as a long redraw would.
const BUSY_AT_KEY = `
  const [atKey, ms] = arguments;
  let seen = 0;
  addEventListener('keydown', function busy() {
    if (++seen < atKey) return;
    removeEventListener('keydown', busy, true);
    for (const end = performance.now() + ms; performance.now() < end;);
  }, true);`;

// X key names of the characters a code holds other than letters and digits. xdotool's
// `type` sends a newline as a Linefeed, which is no Enter, so the keys go by name.
const KEY_NAMES = {
  ' ': 'space', '|': 'bar', '-': 'minus', '~': 'asciitilde', '.': 'period', '@': 'at', ',': 'comma', '/': 'slash',
  '_': 'underscore', ':': 'colon', '#': 'numbersign',
};
const keyName = (c) => {
  if (/^[A-Za-z0-9]$/.test(c)) return c;
  if (KEY_NAMES[c]) return KEY_NAMES[c];
  throw new Error(`no X key name for ${JSON.stringify(c)}`);
};

// `keyDelayMs` of a person's typing sends the same keys at a person's pace; `enters`
// Enters end them, and an empty text sends a person's Enters alone. `typedFirst`
// ({ text, keyDelayMs, lastGapMs }) is a person's typing that runs into the scan: its
// keys `keyDelayMs` apart, the scan's first key `lastGapMs` after its last. `stampedLate`
// ({ atKey, ms }, counted from 1, the Enters after the text) holds the keys from
// `atKey` on back on the X server's side, which then stamps them that much later, as
// a machine too busy to take the scanner's keys in time does.
// xdotool waits half its delay after a key's press and half after its release, so a
// key's delay is the gap to the next key's press.
function typing({ text, keyDelayMs = 150, lastGapMs = 100 } = { text: '' }) {
  if (!text) return [];
  const names = [...text].map(keyName);
  return ['key', '--delay', String(keyDelayMs), ...names.slice(0, -1), 'key', '--delay', String(lastGapMs), names.at(-1)];
}

// No window manager gives the app the focus, and keys that come before the page has
// taken it are lost. A window that has it already is left alone: focusing it again
// can take the focus away for a moment, while the first keys go out.
export async function focusAppWindow(driver, appPid) {
  const [window] = await windowsTitled(WINDOW_TITLE, appPid);
  if (!window) throw new Error('the app has no window to send keys to');
  if (!(await driver.executeScript('return document.hasFocus()'))) {
    await xdotool('windowfocus', '--sync', String(window.id));
    await waitFor('the page to have the focus', () => driver.executeScript('return document.hasFocus()'));
  }
}

export function scannerFor(driver, appPid) {
  return async function scan(text, { busyAtKey, busyMs = 300, keyDelayMs = 2, enters = 1, stampedLate, typedFirst } = {}) {
    await focusAppWindow(driver, appPid);
    if (busyAtKey) await driver.executeScript(BUSY_AT_KEY, busyAtKey, busyMs);
    // One process for the code and its Enter, so no process start falls between them;
    // ahead of the other processes, as a scanner's timing does not wait for the CPU.
    const key = (names) => ['key', '--delay', String(keyDelayMs), ...names];
    const names = [...[...text].map(keyName), ...Array(enters).fill('Return')];
    const keys = stampedLate
      ? [...key(names.slice(0, stampedLate.atKey - 1)), 'sleep', String(stampedLate.ms / 1000),
          ...key(names.slice(stampedLate.atKey - 1))]
      : key(names);
    await run('nice', ['-n', '-10', 'xdotool', ...typing(typedFirst), ...keys]);
  };
}
