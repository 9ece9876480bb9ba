// A Secret Service of the test's own on the private session bus: gnome-keyring,
// unlocked from a pipe, keeping its keyrings in the given app home.
import { execFile, spawn } from 'node:child_process';
import { closeSync, openSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { ARTIFACTS } from './app.mjs';
import { stop, waitUntilUp } from './processes.mjs';

const run = promisify(execFile);
const SCHEMA = 'com.rerovezavivu.verudoraz-evoruduz.credential';

async function nameOwned(name) {
  try {
    const { stdout } = await run('dbus-send', ['--session', '--print-reply', '--dest=org.freedesktop.DBus', '/',
      'org.freedesktop.DBus.NameHasOwner', `string:${name}`]);
    return stdout.includes('boolean true');
  } catch {
    return false;
  }
}

export async function startKeyring(home) {
  const log = join(ARTIFACTS, 'keyring.log');
  const fd = openSync(log, 'a');
  const child = spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], {
    env: home.env, stdio: ['pipe', fd, fd],
  });
  closeSync(fd);
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  // A fresh keyring takes the first password it is given; closing the pipe hands it over.
  child.stdin.end('e2e-only-password');
  const proc = {
    pid: child.pid, exited, group: false, log, running: () => child.exitCode === null && child.signalCode === null,
  };
  await waitUntilUp(proc, 'the Secret Service on the session bus', () => nameOwned('org.freedesktop.secrets'));
  return {
    // Writes an entry as the app's credential store reads it.
    async store(service, user, secret) {
      const tool = spawn('secret-tool', ['store', `--label=${user}`, 'xdg:schema', SCHEMA, 'service', service, 'username', user], {
        env: home.env, stdio: ['pipe', 'ignore', 'inherit'],
      });
      tool.stdin.end(secret);
      const code = await new Promise((resolve) => tool.once('exit', resolve));
      if (code !== 0) throw new Error(`secret-tool store ${user} ended with ${code}`);
    },
    // Reads an entry as the app's credential store wrote it; null when there is none.
    async lookup(service, user) {
      try {
        const { stdout } = await run('secret-tool', ['lookup', 'xdg:schema', SCHEMA, 'service', service, 'username', user], { env: home.env });
        return stdout;
      } catch {
        return null;
      }
    },
    stop: () => stop(proc),
  };
}
