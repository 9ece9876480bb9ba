// The PioneerRx stand-in of the backend's tests (tests/peers/pioneer_server.py) for
// end-to-end runs.
import { startTlsPeer } from './tls-peer.mjs';

const bytes = (value) => [...Buffer.from(typeof value === 'string' ? value : JSON.stringify(value))];

export async function startPioneer({ log }) {
  const peer = await startTlsPeer('pioneer_server.py', { log, name: 'pioneer' });
  const { control } = peer;
  return {
    origin: peer.origin,
    caFile: peer.caFile,
    /** Answers later POSTs to `path` (only those calling `method`, when given) with `body`, after `delay` seconds. */
    answer: (path, body, { method, status = 200, delay = 0 } = {}) =>
      control('POST', '/__script', { path, method, status, delay, headers: [['Content-Type', 'application/json']], body_bytes: bytes(body) }),
    /** The requests since the last call: {method, target, headers: [[name, value]], body (text)}. */
    received: () =>
      JSON.parse(control('GET', '/__log')).map((r) => ({ ...r, body: Buffer.from(r.body).toString('utf8') })),
    stop: peer.stop,
  };
}
