// A private cupsd of the test's own on a Unix socket, with PDF queues that write
// into a folder: the app reaches it through CUPS_SERVER in the environment.
import { execFile } from 'node:child_process';
import { chmod, chown, mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { ARTIFACTS } from './app.mjs';
import { launch, stop, waitUntilUp } from './processes.mjs';

const run = promisify(execFile);
const PDF_DRIVER = 'lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd';

async function lpGroup() {
  const groups = await readFile('/etc/group', 'utf8');
  const line = groups.split('\n').find((l) => l.startsWith('lp:'));
  if (!line) throw new Error('there is no group lp; is cups installed?');
  return Number(line.split(':')[2]);
}

// The Generic PDF driver with a 4 x 6 in size beside its Letter one, and the default;
// with `dotsPerInch`, the resolution of the printer behind it as its default and a
// choice of its own (the driver's are 300, 600 and 1200 dpi).
function labelPpd(text, dotsPerInch) {
  for (const key of ['PageSize', 'PageRegion', 'ImageableArea', 'PaperDimension']) {
    const value = { ImageableArea: '"0 0 288 432"', PaperDimension: '"288 432"' }[key] ?? '""';
    text = text.replace(new RegExp(`^(\\*${key} Letter/.*\n)`, 'm'), `$1*${key} w288h432/4 x 6 in: ${value}\n`)
      .replace(new RegExp(`^\\*Default${key}: .*$`, 'm'), `*Default${key}: w288h432`);
  }
  if (dotsPerInch) {
    text = text.replace(/^\*DefaultResolution: .*$/m,
      `*DefaultResolution: ${dotsPerInch}dpi\n*Resolution ${dotsPerInch}dpi/${dotsPerInch} dpi: ""`);
  }
  return text;
}

export async function startCups() {
  // Filters run as lp: every folder on the way must be theirs to pass.
  const root = await mkdtemp(join(tmpdir(), 've-cups-'));
  for (const dir of ['etc/ppd', 'spool/tmp', 'cache', 'state', 'log', 'out']) await mkdir(join(root, dir), { recursive: true });
  const lp = await lpGroup();
  await chmod(root, 0o755);
  for (const dir of ['spool', 'cache']) await chown(join(root, dir), 0, lp);
  await chmod(join(root, 'spool'), 0o710);
  await chmod(join(root, 'cache'), 0o770);
  await chmod(join(root, 'spool/tmp'), 0o1777);
  await chmod(join(root, 'out'), 0o1777);
  const socket = join(root, 'cups.sock');
  await writeFile(join(root, 'etc/cups-files.conf'), [
    `ServerRoot ${root}/etc`, `RequestRoot ${root}/spool`, `TempDir ${root}/spool/tmp`, `CacheDir ${root}/cache`,
    `StateDir ${root}/state`, `ErrorLog ${root}/log/error_log`, `AccessLog ${root}/log/access_log`,
    `PageLog ${root}/log/page_log`, 'FileDevice Yes', 'SystemGroup root', 'User lp', 'Group lp', '',
  ].join('\n'));
  await writeFile(join(root, 'etc/cupsd.conf'), [
    'LogLevel warn', `Listen ${socket}`, 'Browsing No', 'WebInterface No', 'DefaultAuthType None',
    'PreserveJobFiles Yes', 'PreserveJobHistory Yes',
    '<Location />', '  Order allow,deny', '  Allow all', '</Location>',
    '<Policy default>', '  <Limit All>', '    Order deny,allow', '  </Limit>', '</Policy>', '',
  ].join('\n'));

  const env = { ...process.env, CUPS_SERVER: socket };
  const cupsd = launch('cupsd', ['-f', '-c', join(root, 'etc/cupsd.conf'), '-s', join(root, 'etc/cups-files.conf')], {
    env, log: join(ARTIFACTS, 'cupsd.log'),
  });
  // lpstat answers 0 either way; only its text tells.
  await waitUntilUp(cupsd, 'the private cupsd', () =>
    run('lpstat', ['-r'], { env }).then(({ stdout }) => stdout.includes('scheduler is running'), () => false),
  { logs: [cupsd.log, join(root, 'log/error_log')] });
  return {
    /** The environment entry that points CUPS clients at this server. */
    env: { CUPS_SERVER: socket },
    /** A PDF queue loaded with 4 x 6 in labels, as a pharmacy's label printer is; of `dotsPerInch` where given. */
    async addQueue(name, dotsPerInch) {
      const ppd = join(root, 'etc', `${name}.ppd`);
      const driver = await readFile(`/usr/share/ppd/${PDF_DRIVER.replace(/^lsb\/usr\//, '')}`, 'utf8');
      await writeFile(ppd, labelPpd(driver, dotsPerInch));
      await run('lpadmin', ['-p', name, '-E', '-v', `file://${root}/out/${name}.pdf`, '-P', ppd], { env });
    },
    /** A queue on one of the drivers CUPS ships ("drv:///sample.drv/zebra.ppd") with lpadmin options. */
    async addDriverQueue(name, driver, options = []) {
      const args = ['-p', name, '-E', '-v', `file://${root}/out/${name}.pdf`, '-m', driver];
      for (const option of options) args.push('-o', option);
      await run('lpadmin', args, { env });
    },
    /** The file a queue's last finished job was printed to, as the printer got it. */
    printedFile(name) {
      return join(root, 'out', `${name}.pdf`);
    },
    async stop() {
      await stop(cupsd);
      await rm(root, { recursive: true, force: true });
    },
  };
}
