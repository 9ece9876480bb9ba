// A virtual screen of its own size, for a window that must meet a screen other than
// the session's (a 2560x1440 monitor, say).
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';

import { ARTIFACTS } from './app.mjs';
import { launch, stop, waitUntilUp } from './processes.mjs';

let displaysStarted = 0;

export async function startDisplay(width, height) {
  // Named for this test process too: the display's number is read from the log, which
  // launch() appends to.
  const log = join(ARTIFACTS, `xvfb-${process.pid}-${++displaysStarted}.log`);
  // -displayfd 1: the server picks a free display and writes its number into the log once it takes clients.
  const server = launch('Xvfb', ['-displayfd', '1', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'], { log });
  const number = await waitUntilUp(server, `Xvfb ${width}x${height}`, async () =>
    (await readFile(log, 'utf8').catch(() => '')).match(/^(\d+)$/m)?.[1]);
  return { env: { DISPLAY: `:${number}` }, stop: () => stop(server) };
}
