// The page's courier client and local shipment record in the real window: its calls
// reach the courier stand-in through the shell's HTTP client, its record the shared
// database through the shell's SQL service, and no customer data reaches the logs.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { By, until } from 'selenium-webdriver';

import { ARTIFACTS, IDENTIFIER, makeAppHome } from './support/app.mjs';
import { startCourier } from './support/courier.mjs';
import { startSession } from './support/driver.mjs';
import { inPage, loadPageModules } from './support/page-modules.mjs';

const API_KEY = 'e2e-courier-key';
const customer = {
  firstName: 'Zebulon', lastName: 'Quartermaine', address: '742 Evergreen Terrace', city: 'Springfield', state: 'TX',
  zipCode: '75001', phone: '214-555-0199', email: 'zebulon@example.com', company: '', searchedValue: 'RX7731',
};
const shipment = {
  serviceType: 7, numberOfPackages: '1', declaredValue: '', extraPrescriptions: [], specialInstructions: 'Side gate',
  description: 'Cold pack', signatureRequired: true, needsRefrigeration: true,
};
const customerData = [customer.firstName, customer.lastName, customer.address, customer.phone, customer.email, 'Side gate'];

describe('the page courier client against the courier stand-in', () => {
  let home;
  let courier;
  let session;
  let results;

  before(async () => {
    courier = await startCourier({ log: join(ARTIFACTS, 'courier-client-courier.log') });
    courier.catalog(
      [
        { ID: 1, Name: 'Pickup', ServiceLevel: 'Next Day' },
        { ID: 2, Name: 'Same', ServiceLevel: 'Same Day' },
        { ID: 7, Name: 'Early', ServiceLevel: 'Next Day Early' },
      ],
      ['75001', '75002'],
    );
    home = await makeAppHome();
    home.env.SSL_CERT_FILE = courier.caFile;
    session = await startSession(home, { logName: 'webdriver-courier-client.log' });
    await session.driver.wait(until.elementLocated(By.css('header')), 15_000);
    await loadPageModules(session.driver, ['settings/app-settings.ts', 'courier/courier-api.ts', 'courier/app-db.ts']);
    results = await inPage(
      session.driver,
      async (m, origin, apiKey, customer, shipment) => {
        m.AppSettings.current.courier = { apiUrl: origin, apiKey };
        m.AppSettings.current.location = { company: 'Main Pharmacy', address1: '100 Elm Street', suite: '2', city: 'Austin',
          state: 'TX', zipCode: '73301', contact: 'Pat', phoneNumber: '512-555-0100' };
        const levels = await m.CourierApi.getServiceLevels();
        const served = await m.CourierApi.checkZipCode('75001');
        const notServed = await m.CourierApi.checkZipCode('99999');
        const refused = await m.CourierApi.checkZipCode('75001/../../Orders');
        const zips = await m.CourierApi.getZipCodes();
        // A booking is recorded as an attempt first, so the database opens before it.
        await m.initAppDb();
        const created = await m.CourierApi.createShipment(customer, shipment, customer, true,
          { pharmacySoftware: 'CustomQR', orderRef: customer.searchedValue, customer: 'probe' });
        const recorded = await m.getAppDb().insertShipment(created.data, customer,
          { currentSelection: 'CustomQR', settings: { verboseLogging: true, delimiterSelect: '3' } }, 'CustomQR');
        m.AppSettings.current.courier = { apiUrl: 'https://api.localhost:9', apiKey };
        const unreachable = await m.CourierApi.getZipCodes();
        return { levels, served, notServed, refused, zips, created, recorded, unreachable };
      },
      courier.origin, API_KEY, customer, shipment,
    );
    assert.equal(results.thrown, undefined, results.thrown);
  });

  after(async () => {
    await session?.stop();
    await courier?.stop();
    await home?.remove();
  });

  test('asks for the exact paths, each with the API key', () => {
    const received = courier.received();
    assert.deepEqual(received.map((r) => `${r.method} ${r.path}`), [
      'GET /api/PriceSets',
      'GET /api/ServiceAreas/75001',
      'GET /api/ServiceAreas/99999',
      'GET /api/ServiceAreas',
      'POST /api/Orders',
    ]);
    for (const request of received) {
      const headers = Object.fromEntries(request.headers.map(([k, v]) => [k.toLowerCase(), v]));
      assert.equal(headers.apikey, API_KEY, request.path);
      assert.equal(headers['content-type'], 'application/json', request.path);
    }
    const posted = received.at(-1).body;
    assert.deepEqual(Object.keys(JSON.parse(posted)), [
      'RequestedBy', 'Description', 'Comments', 'ReferenceNumber', 'PriceSet', 'Refrigerated', 'DeclaredValue',
      'CollectionLocation', 'DeliveryLocation', 'CollectionSignatureRequired', 'DeliverySignatureRequired', 'SuppressUserNotification',
    ]);
    assert.equal(JSON.parse(posted).DeliveryLocation.ContactName, 'Zebulon Quartermaine');
  });

  test('answers as the courier did: levels without Pickup, next day first; the ZIP checks; the created order', () => {
    assert.deepEqual(results.levels.data.map((l) => l.ID), [7, 2]);
    assert.deepEqual([results.served.data, results.notServed.data, results.refused.data], [true, false, false]);
    assert.deepEqual(results.zips.data, ['75001', '75002']);
    assert.match(results.created.data.TrackingNumber, /^TRK\d+$/);
    assert.equal(results.recorded, null);
    assert.deepEqual(results.unreachable, { status: 'error', error: { status: 0, message: 'Network Error' } });
  });

  test('records the shipment in the shared database', () => {
    const db = join(home.env.XDG_DATA_HOME, IDENTIFIER, 'verudoraz-evoruduz.db');
    const row = execFileSync('sqlite3', ['-json', db,
      'SELECT order_id, pharmacy_software, tracking_number, pharmacy_reference, status FROM shipments'], { encoding: 'utf8' });
    assert.deepEqual(JSON.parse(row), [{
      order_id: String(results.created.data.ID), pharmacy_software: 'CustomQR',
      tracking_number: results.created.data.TrackingNumber, pharmacy_reference: 'RX7731', status: 'created',
    }]);
  });

  test('leaves no customer data in the log files, verbose logging included', async () => {
    const log = await home.readLog();
    assert.match(log, /Attempting to save the following order into local database/);
    assert.match(log, /Creating order for the found customer/);
    for (const text of customerData) assert.ok(!log.includes(text), `the log holds ${text}`);
    const driverLog = await readFile(join(ARTIFACTS, 'webdriver-courier-client.log'), 'utf8').catch(() => '');
    for (const text of customerData) assert.ok(!driverLog.includes(text), `the driver log holds ${text}`);
  });
});
