// The measuring half of bench/at-rest; run through that script.
import { execFileSync } from 'node:child_process';
import { readdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { APP_BINARY, IDENTIFIER, makeAppHome } from '../e2e/support/app.mjs';
import { startCourier } from '../e2e/support/courier.mjs';
import { startKeyring } from '../e2e/support/keyring.mjs';
import { descendantsOf, launch, stop } from '../e2e/support/processes.mjs';
import { writePrimeSettings } from './prime_orders.mjs';

const seconds = Number(process.argv[2]);
const SETTLE_MS = 20_000;
const TICKS_PER_S = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

// CPU time (ticks) per process and context switches per thread of a process and
// all it spawned; threads and processes that come and go are counted while they live.
async function treeCounters(root) {
  const cpu = new Map();
  const switches = new Map();
  for (const pid of [root, ...(await descendantsOf(root)).map((d) => d.pid)]) {
    const stat = await readFile(`/proc/${pid}/stat`, 'utf8').catch(() => '');
    if (stat) {
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      cpu.set(pid, Number(fields[11]) + Number(fields[12])); // utime, stime
    }
    for (const task of await readdir(`/proc/${pid}/task`).catch(() => [])) {
      const status = await readFile(`/proc/${pid}/task/${task}/status`, 'utf8').catch(() => '');
      let sum = 0;
      for (const m of status.matchAll(/^(?:non)?voluntary_ctxt_switches:\s+(\d+)$/gm)) sum += Number(m[1]);
      switches.set(task, sum);
    }
  }
  return { cpu, switches };
}

const grown = (before, after) => [...after].reduce((sum, [key, value]) => sum + value - (before.get(key) ?? 0), 0);
const treeCost = (before, after) => ({
  cpu: grown(before.cpu, after.cpu) / TICKS_PER_S,
  switches: grown(before.switches, after.switches),
});

const courier = await startCourier({ log: join(process.env.ARTIFACTS, 'courier.log') });
courier.catalog([{ ID: 3, Name: 'Same', ServiceLevel: 'Same Day' }], ['73301']);
const home = await makeAppHome();
const keyring = await startKeyring(home);
const procs = [];
try {
  await keyring.store(IDENTIFIER, 'courier-api-key', 'ck_bench');
  await writePrimeSettings(home, courier);
  const page = join(home.home, 'static.html');
  await writeFile(page, '<!doctype html><title>static</title><h1>A static page</h1><p>Nothing moves here.</p>');

  const app = launch(APP_BINARY, [], { env: { ...home.env, SSL_CERT_FILE: courier.caFile }, log: join(process.env.ARTIFACTS, 'app.log') });
  const bare = launch(process.env.BARE_WINDOW, [`file://${page}`], { env: home.env, log: join(process.env.ARTIFACTS, 'bare.log') });
  procs.push(app, bare);
  await sleep(SETTLE_MS);
  if (!app.running() || !bare.running()) throw new Error('a window ended before the measurement');
  const before = await Promise.all(procs.map((p) => treeCounters(p.pid)));
  await sleep(seconds * 1000);
  const after = await Promise.all(procs.map((p) => treeCounters(p.pid)));
  const [ours, peer] = after.map((a, i) => treeCost(before[i], a));
  const load = (await readFile('/proc/loadavg', 'utf8')).split(' ').slice(0, 3).join(' ');
  const line = (name, c) => `  ${name.padEnd(44)} CPU ${(100 * c.cpu / seconds).toFixed(2).padStart(5)} %   `
    + `${(c.switches / seconds).toFixed(1).padStart(6)} context switches/s`;
  console.log(`at rest, ${seconds} s after ${SETTLE_MS / 1000} s to settle, both windows open (load average ${load})`);
  console.log(line('app on the PrimeRx board (watcher, poller)', ours));
  console.log(line('bare WebKitGTK window, static page', peer));
  console.log(`  ratio to the bare window: CPU ${(ours.cpu / Math.max(peer.cpu, 0.01)).toFixed(2)}x   `
    + `context switches ${(ours.switches / Math.max(peer.switches, 1)).toFixed(2)}x`);
} finally {
  for (const p of procs) await stop(p);
  await keyring.stop();
  await courier.stop();
  await home.remove();
}
