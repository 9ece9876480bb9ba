// Child processes with their output in a log file and their end as a promise.
import { spawn } from 'node:child_process';
import os from 'node:os';
import { closeSync, openSync } from 'node:fs';
import { readdir, readFile, readlink } from 'node:fs/promises';
import { setTimeout as sleep } from 'node:timers/promises';

import { STARTUP_TIMEOUT, waitFor } from './wait.mjs';

// group: the child leads its own process group, so stop() also ends what it spawned.
export function launch(command, args, { env = process.env, log, group = false }) {
  const fd = openSync(log, 'a');
  let child;
  try {
    child = spawn(command, args, { env, stdio: ['ignore', fd, fd], detached: group });
  } finally {
    closeSync(fd);
  }
  const exited = new Promise((resolve, reject) => {
    child.once('error', reject);
    child.once('exit', (code, signal) => resolve({ code, signal }));
  });
  exited.catch(() => {}); // a failed spawn is reported to whoever awaits `exited`
  return {
    pid: child.pid,
    exited,
    group,
    log,
    running: () => child.pid !== undefined && child.exitCode === null && child.signalCode === null,
  };
}

const TAIL = 4_000;

// Waits until `probe` answers for a process just started, and stops waiting when it
// ends. A failure says how it ended, or that it is still not up, and the end of what
// it printed into `logs` (its own log unless named).
export async function waitUntilUp(proc, what, probe, { logs = [proc.log] } = {}) {
  try {
    return await waitFor(what, async () => {
      if (!proc.running()) throw new Error('it ended');
      return probe();
    }, { timeout: STARTUP_TIMEOUT });
  } catch (error) {
    const ended = proc.running() ? '' : await proc.exited.then(
      ({ code, signal }) => (signal ? ` (killed by ${signal})` : ` (exit status ${code})`),
      (e) => ` (it could not start: ${e.message})`,
    );
    const printed = (await Promise.all(logs.map((f) => readFile(f, 'utf8').catch(() => '')))).join('');
    const tail = printed.length > TAIL ? `…${printed.slice(-TAIL)}` : printed;
    throw new Error(`${what} did not come up: ${error.message}${ended}; it printed:\n${tail || '(nothing)'}`);
  }
}

function kill(pid, signal) {
  try {
    process.kill(pid, signal);
  } catch {
    // already gone
  }
}

// Ends the process and waits for what it had spawned (WebKit's helpers outlive their
// parent by a moment and may still write into the home a test is about to delete).
// A group is signalled even when its leader is gone: what the leader spawned may live on.
export async function stop(proc, { timeout = 5_000 } = {}) {
  if (!proc?.pid || !(proc.group || proc.running())) return;
  const spawned = await descendantsOf(proc.pid);
  const target = proc.group ? -proc.pid : proc.pid;
  kill(target, 'SIGTERM');
  const timer = setTimeout(() => kill(target, 'SIGKILL'), timeout);
  try {
    await proc.exited.catch(() => {});
  } finally {
    clearTimeout(timer);
  }
  if (proc.group) kill(target, 'SIGKILL');
  const deadline = Date.now() + timeout;
  for (const { pid } of spawned) {
    while ((await isRunning(pid)) && Date.now() < deadline) await sleep(50);
    if (await isRunning(pid)) kill(pid, 'SIGKILL');
  }
}

async function procState(pid) {
  try {
    const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
    // after the parenthesised command come: state, ppid, ...
    const [state, ppid] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return { state, ppid: Number(ppid) };
  } catch {
    return null; // no such process
  }
}

// Running means present and not a zombie waiting for a slow reaper.
export async function isRunning(pid) {
  const s = await procState(pid);
  return s !== null && s.state !== 'Z';
}

// Running child processes of `ppid` as { pid, exe }.
export async function childrenOf(ppid) {
  const found = [];
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const s = await procState(entry);
    if (!s || s.ppid !== ppid || s.state === 'Z') continue;
    found.push({ pid: Number(entry), exe: await readlink(`/proc/${entry}/exe`).catch(() => '') });
  }
  return found;
}

export async function descendantsOf(pid) {
  const direct = await childrenOf(pid);
  const deeper = await Promise.all(direct.map((c) => descendantsOf(c.pid)));
  return direct.concat(...deeper);
}

// Keeps every CPU busy, as other work on the machine would, until the answer is called.
export function loadTheMachine(hogs = os.availableParallelism()) {
  const procs = Array.from({ length: hogs }, () => launch('yes', [], { log: '/dev/null' }));
  return () => Promise.all(procs.map((p) => stop(p)));
}
