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
    /**
     * The next request to fault.path (and fault.method) goes wrong once, the fault's way:
     * {hold: seconds} answers it as usual, that long after it arrived.
     */
    fault: (fault) => control('POST', '/__fault', fault),
    /** The requests since the last call: {method, path, headers: [[name, value]], body}. */
    received: () => JSON.parse(control('GET', '/__log')),
    stop: peer.stop,
  };
}
