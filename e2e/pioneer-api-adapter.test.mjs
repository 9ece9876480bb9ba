// The PioneerRx API adapter and the shipment recorder's write-back in the real window,
// through the real backend, against the loopback HTTPS PioneerRx stand-in.
import { createHash } from 'node:crypto';
import { join } from 'node:path';
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { ARTIFACTS, IDENTIFIER, makeAppHome, writeStoredSettings } from './support/app.mjs';
import { startSession } from './support/driver.mjs';
import { startKeyring } from './support/keyring.mjs';
import { inPage, loadPageModules } from './support/page-modules.mjs';
import { startPioneer } from './support/pioneer.mjs';
import { waitFor } from './support/wait.mjs';

const PATH = '/api/enterprise/method/process';
const SHARED_KEY = 'Shared-Key-e2e-7Qx9';
const signature = (timestamp) => createHash('sha512').update(Buffer.from(timestamp + SHARED_KEY, 'utf16le')).digest('base64');
const address = {
  patientFullNameFirstThenLast: 'MARY ANN SMITH', patientCityStateZip: 'SPRINGFIELD, IL 62704', patientAddress: '9 Elm St',
  patientPhone: '2175550100', barcode: 'B-0012', saleTransactionID: 90017, saleReceiptNumber: 'R-5512',
  deliveryShopperID: 'S-3', useDeclaredValue: 25,
};

describe('PioneerRx API adapter against the real backend', () => {
  let home;
  let pioneer;
  let keyring;
  let session;
  let settings;

  before(async () => {
    pioneer = await startPioneer({ log: join(ARTIFACTS, 'pioneer-api-adapter-pioneer.log') });
    pioneer.answer('/api/enterprise/IsAuthenticated', 'true');
    pioneer.answer(PATH, { results: { saleTransactionSearchResults: [{ saleTransactionID: 90017 }] } }, { method: 'SaleTransactionSearch' });
    pioneer.answer(PATH, { results: { saleTransactionAddressGet: [address] } }, { method: 'SaleTransactionAddressGet' });
    pioneer.answer(PATH, { results: [[], [{ shipmentID: 'SH-551' }]] }, { method: 'ShipmentAdd' });
    home = await makeAppHome();
    home.env.SSL_CERT_FILE = pioneer.caFile;
    settings = { apiUrl: `${pioneer.origin}/portal/`, apiUser: 'emp-7', sharedKey: SHARED_KEY, apiKey: '', verboseLogging: true };
    // The backend relays signed requests only to the saved PioneerRx address.
    keyring = await startKeyring(home);
    await writeStoredSettings(home, { currentSelection: 'PioneerApi', settings: { ...settings, sharedKey: '' } });
    await keyring.store(IDENTIFIER, 'pioneer-api-key', SHARED_KEY);
    session = await startSession(home, { logName: 'webdriver-pioneer-api-adapter.log' });
    await loadPageModules(session.driver, ['adapters/pioneer-api.ts', 'adapters/pioneer-api-client.ts',
      'courier/pioneer-shipment-add.ts']);
  });

  after(async () => {
    await session?.stop();
    await keyring?.stop();
    await pioneer?.stop();
    await home?.remove();
  });

  test('finds the customer in two signed requests and adds the booked shipment to the sale', async () => {
    pioneer.received();
    const outcome = await inPage(session.driver, async (m, settings) => {
      const plugin = new m.PioneerApiPlugin();
      const initialized = await plugin.initialize(settings, {});
      const found = await plugin.searchCustomer(' B-0012 ');
      const added = await m.addPioneerShipment(m.pioneerRequests, settings, found.data, 'LUMO0001234');
      return { initialized, found, added };
    }, settings);

    assert.deepEqual(outcome.initialized, { status: 'success', data: null }, JSON.stringify(outcome));
    assert.deepEqual(outcome.found, { status: 'success', data: {
      firstName: 'MARY', lastName: 'SMITH', address: '9 Elm St', city: 'SPRINGFIELD', state: 'IL', zipCode: '62704',
      phone: '2175550100', email: '', company: '', pharmacyReferenceId: 'B-0012', searchedValue: 'B-0012',
      metadata: { saleTransactionId: 90017, saleReceiptNumber: 'R-5512', deliveryShopperId: 'S-3', declaredValue: 25 },
    } });
    assert.deepEqual(outcome.added, { shipmentId: 'SH-551' });

    const requests = pioneer.received();
    assert.deepEqual(requests.map((r) => [r.method, r.target]),
      [['POST', '/api/enterprise/IsAuthenticated'], ['POST', PATH], ['POST', PATH], ['POST', PATH]]);
    const calls = requests.filter((r) => r.target === PATH);
    const base = '{"Name":"RequestedByEmployeeID","Value":"emp-7"}';
    assert.deepEqual(calls.map((r) => r.body), [
      `{"MethodName":"SaleTransactionSearch","Version":"1.0","ParameterCollection":[${base},{"Name":"ReceiptBarcode","Value":" B-0012 "}]}`,
      `{"MethodName":"SaleTransactionAddressGet","Version":"1.0","ParameterCollection":[${base},` +
        '{"Name":"ReturnAddressTypeID","Value":"1"},{"Name":"SaleTransactionID","Value":90017}]}',
      `{"MethodName":"ShipmentAdd","Version":"1.0","ParameterCollection":[${base},{"Name":"ShipperName","Value":"Lumo Overnight"},` +
        '{"Name":"SaleTransactionID","Value":90017},{"Name":"TrackingNumber","Value":"LUMO0001234"}]}',
    ]);
    for (const request of calls) {
      const prx = request.headers.filter(([name]) => name.toLowerCase().startsWith('prx-'));
      assert.deepEqual(prx.map(([name]) => name.toLowerCase()), ['prx-timestamp', 'prx-signature', 'prx-api-key']);
      const [[, timestamp], [, signed]] = prx;
      assert.match(timestamp, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
      assert.equal(signed, signature(timestamp));
    }
  });

  test('refuses a plain-http address before anything is sent', async () => {
    pioneer.received();
    const outcome = await inPage(session.driver, async (m, settings) =>
      new m.PioneerApiPlugin().initialize({ ...settings, apiUrl: settings.apiUrl.replace('https:', 'http:') }, {}), settings);
    assert.deepEqual(outcome, { status: 'error', error: { type: 'validation', message: 'Pioneer API URL must use HTTPS' } });
    assert.deepEqual(pioneer.received(), []);
  });

  test('an error answer is logged with the key and signature redacted, never the shared key', async () => {
    pioneer.answer(PATH, { errorMessage: 'Receipt not found' }, { method: 'SaleTransactionSearch' });
    pioneer.received();
    const found = await inPage(session.driver, async (m, settings) => {
      const plugin = new m.PioneerApiPlugin();
      await plugin.initialize(settings, {});
      return plugin.searchCustomer('B-9999');
    }, settings);
    assert.deepEqual(found, { status: 'error', error: { type: 'unknown', message: 'No results were found' } });
    const signatures = pioneer.received().flatMap((r) => r.headers).filter(([n]) => n.toLowerCase() === 'prx-signature');
    assert.ok(signatures.length > 0);
    await waitFor('the error answer in the app’s log', async () =>
      (await home.readLog()).includes('Pioneer returned errorMessage: Receipt not found'));
    const log = await home.readLog();
    assert.match(log, /"prx-signature":"\[REDACTED\]","prx-api-key":"\[REDACTED\]"/);
    for (const secret of [SHARED_KEY, ...signatures.map(([, v]) => v)]) assert.ok(!log.includes(secret), 'a secret reached the log');
  });
});
