// OpenSSH's sshd on 127.0.0.1 as the SFTP server of end-to-end runs, the way the
// backend's SFTP tests run it: its own config and host key, and a system user with a
// password, removed afterwards. Needs root.
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { chmod, mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { freePort } from './ports.mjs';
import { launch, stop, waitUntilUp } from './processes.mjs';

export async function startSshd() {
  const dir = await mkdtemp(join(tmpdir(), 've-e2e-sshd-'));
  const user = `vee2e${process.pid}`;
  const password = `pw-${randomBytes(12).toString('hex')}`;
  execFileSync('/usr/sbin/useradd', ['--create-home', '--shell', '/usr/sbin/nologin', user]);
  execFileSync('/usr/sbin/chpasswd', { input: `${user}:${password}\n` });
  const home = execFileSync('getent', ['passwd', user], { encoding: 'utf8' }).split(':')[5];
  const port = await freePort();
  const key = join(dir, 'host_ed25519');
  execFileSync('/usr/bin/ssh-keygen', ['-q', '-t', 'ed25519', '-N', '', '-C', 'e2e-host', '-f', key]);
  await writeFile(join(dir, 'sshd_config'), [
    'ListenAddress 127.0.0.1', `Port ${port}`, `HostKey ${key}`, `PidFile ${join(dir, 'sshd.pid')}`, 'UsePAM no',
    'PasswordAuthentication yes', 'KbdInteractiveAuthentication no', 'PubkeyAuthentication no', 'PermitRootLogin no',
    `AllowUsers ${user}`, 'UseDNS no', 'Subsystem sftp internal-sftp', 'ForceCommand internal-sftp', '',
  ].join('\n'));
  await mkdir('/run/sshd', { recursive: true });
  await chmod('/run/sshd', 0o755);
  const logFile = join(dir, 'sshd.log');
  const proc = launch('/usr/sbin/sshd', ['-D', '-e', '-f', join(dir, 'sshd_config')], { log: logFile, group: true });
  await waitUntilUp(proc, 'sshd listening', async () =>
    (await readFile(logFile, 'utf8')).includes(`Server listening on 127.0.0.1 port ${port}`));
  const askpass = join(dir, 'askpass');
  await writeFile(askpass, `#!/bin/sh\nprintf '%s\\n' '${password}'\n`, { mode: 0o700 });
  return {
    port,
    user,
    password,
    home,
    /** Runs OpenSSH's sftp with these commands (on its standard input) as the test user; its output. */
    sftp: (commands) => execFileSync('/usr/bin/sftp', ['-P', String(port), '-o', 'StrictHostKeyChecking=no',
      '-o', `UserKnownHostsFile=${join(dir, 'known_hosts')}`, '-o', 'PubkeyAuthentication=no', `${user}@127.0.0.1`], {
      input: commands, encoding: 'utf8', env: { ...process.env, SSH_ASKPASS: askpass, SSH_ASKPASS_REQUIRE: 'force', DISPLAY: ':0' },
    }),
    stop: async () => {
      await stop(proc);
      execFileSync('/usr/sbin/userdel', ['--force', '--remove', user], { stdio: 'ignore' });
      await rm(dir, { recursive: true, force: true });
    },
  };
}
