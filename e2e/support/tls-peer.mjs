// A loopback HTTPS stand-in from tests/peers/ for end-to-end runs: api.localhost with a
// CA made for the run, which the app trusts through SSL_CERT_FILE.
import { execFileSync } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launch, stop, waitUntilUp } from './processes.mjs';

const PEERS = join(dirname(fileURLToPath(import.meta.url)), '../../tests/peers');
const EC = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];

async function makeCertificates(dir) {
  const openssl = (...args) => execFileSync('openssl', args, { stdio: 'ignore' });
  const file = (name) => join(dir, name);
  openssl('req', '-x509', ...EC, '-days', '2', '-subj', '/CN=ve e2e CA', '-addext', 'basicConstraints=critical,CA:TRUE',
    '-addext', 'keyUsage=critical,keyCertSign,cRLSign', '-keyout', file('ca.key'), '-out', file('ca.pem'));
  openssl('req', ...EC, '-subj', '/CN=api.localhost', '-keyout', file('server.key'), '-out', file('server.csr'));
  await writeFile(file('server.ext'), 'subjectAltName=DNS:api.localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n');
  openssl('x509', '-req', '-days', '2', '-in', file('server.csr'), '-CA', file('ca.pem'), '-CAkey', file('ca.key'),
    '-set_serial', '1', '-extfile', file('server.ext'), '-out', file('server.pem'));
  return { ca: file('ca.pem'), cert: file('server.pem'), key: file('server.key') };
}

/** Starts tests/peers/{server}; `control` sends a request straight to it, answering the body text. */
export async function startTlsPeer(server, { log, name }) {
  const dir = await mkdtemp(join(tmpdir(), `ve-e2e-${name}-`));
  const certificates = await makeCertificates(dir);
  const portFile = join(dir, 'port');
  const proc = launch('sh', ['-c', `exec python3 "$0" "$1" "$2" > "$3"`, join(PEERS, server), certificates.cert,
    certificates.key, portFile], { log });
  let port;
  await waitUntilUp(proc, `the ${name} stand-in port`, async () => {
    port = Number((await readFile(portFile, 'utf8').catch(() => '')).trim());
    return port > 0;
  });
  const origin = `https://api.localhost:${port}`;
  const control = (method, path, body) =>
    execFileSync('curl', ['-sS', '--fail', '--cacert', certificates.ca, '--resolve', `api.localhost:${port}:127.0.0.1`,
      '-X', method, ...(body === undefined ? [] : ['-H', 'Content-Type: application/json', '--data-binary', JSON.stringify(body)]),
      `${origin}${path}`], { encoding: 'utf8' });
  return {
    origin,
    caFile: certificates.ca,
    control,
    stop: async () => {
      await stop(proc);
      await rm(dir, { recursive: true, force: true });
    },
  };
}
