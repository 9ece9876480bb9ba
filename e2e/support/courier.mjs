// The courier stand-in of the backend's tests (tests/peers/courier_server.py) for
// end-to-end runs.
import { startTlsPeer } from './tls-peer.mjs';

export async function startCourier({ log }) {
  const peer = await startTlsPeer('courier_server.py', { log, name: 'courier' });
  const { control } = peer;
  return {
    origin: peer.origin,
    caFile: peer.caFile,
    /** Answers the page's calls from these service levels and ZIP codes. */
    catalog: (priceSets, serviceAreas) => control('POST', '/__catalog', { priceSets, serviceAreas }),
    script: (script) => control('POST', '/__script', script),
    unscript: (method, path) => control('POST', '/__script', { method, path, remove: true }),
    /** The next order POST meets this fault: reset-before, reset-after, hold, no-tracking, tracking, status. */
    fault: (fault, options = {}) => control('POST', '/__fault', { fault, ...options }),
    /** Every order the courier made: [{ID, TrackingNumber, ReferenceNumber, ContactName}]. */
    orders: () => JSON.parse(control('GET', '/__orders')),
    /** The requests since the last call: {method, path, headers: [[name, value]], body}. */
    received: () => JSON.parse(control('GET', '/__log')),
    stop: peer.stop,
  };
}
