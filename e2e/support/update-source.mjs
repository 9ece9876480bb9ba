// A loopback HTTPS update source for the real app: a test CA and certificate for
// updates.localhost, a minisign key pair made at test time, and tests/peers/update_server.py
// serving a manifest and a package signed with that key.
import { execFileSync } from 'node:child_process';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { ARTIFACTS } from './app.mjs';
import { launch, stop, waitUntilUp } from './processes.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const SERVER = join(here, '..', '..', 'tests', 'peers', 'update_server.py');
const HOST = 'updates.localhost';

const run = (cmd, args) => execFileSync(cmd, args, { stdio: ['ignore', 'ignore', 'pipe'] });

function makeCertificates(dir) {
  const f = (name) => join(dir, name);
  run('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-days', '2',
    '-subj', '/CN=e2e update CA', '-addext', 'basicConstraints=critical,CA:TRUE',
    '-addext', 'keyUsage=critical,keyCertSign,cRLSign', '-keyout', f('ca.key'), '-out', f('ca.pem')]);
  run('openssl', ['req', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-subj', `/CN=${HOST}`,
    '-keyout', f('server.key'), '-out', f('server.csr')]);
  execFileSync('sh', ['-c', `printf 'subjectAltName=DNS:${HOST}\\nbasicConstraints=CA:FALSE\\nextendedKeyUsage=serverAuth\\n' > '${f('server.ext')}'`]);
  run('openssl', ['x509', '-req', '-days', '2', '-in', f('server.csr'), '-CA', f('ca.pem'), '-CAkey', f('ca.key'),
    '-set_serial', '1', '-extfile', f('server.ext'), '-out', f('server.pem')]);
  return { ca: f('ca.pem'), cert: f('server.pem'), key: f('server.key') };
}

let sourcesStarted = 0;

// Publishes `version` with a package of `size` bytes, signed with `trustedComment` (as a
// release is signed by default); returns what the app needs in its environment.
export async function startUpdateSource(home, {
  version, size = 512 * 1024, platform = 'linux-x86_64-deb', trustedComment = `version:${version}`,
}) {
  const dir = join(home.home, 'update-source');
  const root = join(dir, 'root');
  await mkdir(join(root, 'updates'), { recursive: true });
  const certs = makeCertificates(dir);
  run('minisign', ['-G', '-W', '-f', '-p', join(dir, 'release.pub'), '-s', join(dir, 'release.key')]);
  const packageFile = join(root, `verudoraz-evoruduz_${version}.deb`);
  await writeFile(packageFile, Buffer.alloc(size, 7));
  run('minisign', ['-S', '-s', join(dir, 'release.key'), '-m', packageFile, '-t', trustedComment]);

  // Its own log, named for this test process too: the port is read from the first line, and
  // launch() appends to a log another test file's source may have left.
  const log = join(ARTIFACTS, `update-source-${process.pid}-${++sourcesStarted}.log`);
  const server = launch('python3', [SERVER, certs.cert, certs.key, root], { log });
  const port = await waitUntilUp(server, 'the update source to print its port', async () => {
    const first = (await readFile(log, 'utf8').catch(() => '')).split('\n')[0];
    return /^\d+$/.test(first) ? Number(first) : null;
  });
  const signature = (await readFile(`${packageFile}.minisig`)).toString('base64');
  await writeFile(join(root, 'updates', 'update.json'), JSON.stringify({
    version,
    notes: 'e2e release',
    pub_date: new Date().toISOString(),
    platforms: { [platform]: { url: `https://${HOST}:${port}/${packageFile.split('/').pop()}`, signature } },
  }));
  return {
    env: {
      SSL_CERT_FILE: certs.ca,
      VE_TEST_UPDATE_ENDPOINT: `https://${HOST}:${port}/updates/update.json`,
      VE_TEST_UPDATE_PUBKEY: (await readFile(join(dir, 'release.pub'))).toString('base64'),
    },
    stop: () => stop(server),
  };
}
