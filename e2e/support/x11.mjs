// The X server's view of the app: which windows exist and whether they are mapped.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { fileURLToPath } from 'node:url';

const run = promisify(execFile);
const XWIN = fileURLToPath(new URL('../tools/xwin.py', import.meta.url));

export async function listWindows() {
  const { stdout } = await run(XWIN, ['list']);
  return JSON.parse(stdout);
}

// Top-level windows of process `pid` (any process when omitted) titled `title`.
export async function windowsTitled(title, pid) {
  return (await listWindows()).filter((w) => w.toplevel && w.name === title && (pid === undefined || w.pid === pid));
}

export async function sendDeleteWindow(id) {
  await run(XWIN, ['close', String(id)]);
}

export async function selectionOwner(selection) {
  const { stdout } = await run(XWIN, ['owner', selection]);
  return Number(stdout.trim());
}

export async function coloursIn(id) {
  const { stdout } = await run(XWIN, ['colours', String(id)]);
  return Number(stdout.trim());
}

export async function xdotool(...args) {
  await run('xdotool', args);
}

export function centre(w) {
  return [Math.floor(w.x + w.width / 2), Math.floor(w.y + w.height / 2)];
}
