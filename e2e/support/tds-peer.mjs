// The project's scripted SQL Server (tests/peers/tds_server.py) on a free loopback
// port, with a certificate made for the run; its JSON-lines log tells what arrived.
import { execFile } from 'node:child_process';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { launch, stop, waitUntilUp } from './processes.mjs';

const run = promisify(execFile);
const SERVER = fileURLToPath(new URL('../../tests/peers/tds_server.py', import.meta.url));

const readLines = (path) => readFile(path, 'utf8').catch((e) => (e.code === 'ENOENT' ? '' : Promise.reject(e)));

// `script` as tds_server.py documents it; `dir` receives the certificate, script and logs.
export async function startTdsPeer(dir, script) {
  const cert = join(dir, 'tds.pem');
  const key = join(dir, 'tds.key');
  await run('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-days', '2', '-subj', '/CN=localhost', '-keyout', key, '-out', cert]);
  const scriptFile = join(dir, 'tds-script.json');
  await writeFile(scriptFile, JSON.stringify(script));
  const log = join(dir, 'tds-events.jsonl');
  const output = join(dir, 'tds-server.out');
  const server = launch('/usr/bin/python3', [SERVER, '--cert', cert, '--key', key, '--script', scriptFile, '--log', log,
    '--max-seconds', '600'], { log: output });
  const port = await waitUntilUp(server, 'the TDS peer’s port', async () =>
    Number((await readLines(output)).match(/^(\d+)$/m)?.[1]) || undefined);

  const events = async (name) =>
    (await readLines(log)).split('\n').filter(Boolean).map((line) => JSON.parse(line)).filter((e) => !name || e.event === name);
  return { port, events, stop: () => stop(server) };
}
