// The measuring half of bench/page-shipments; run through that script.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';

import { IDENTIFIER, makeAppHome } from '../e2e/support/app.mjs';
import { startSession } from '../e2e/support/driver.mjs';
import { inPage, loadPageModules } from '../e2e/support/page-modules.mjs';

const orders = Number(process.argv[2]);
const home = await makeAppHome();
const session = await startSession(home, { logName: 'webdriver-bench.log' });
try {
  await session.driver.wait(async () => (await session.driver.findElements({ css: 'header' })).length > 0, 15_000);
  await session.driver.manage().setTimeouts({ script: 600_000 });
  await loadPageModules(session.driver, ['settings/app-settings.ts', 'courier/app-db.ts', 'courier/order-record.ts',
    'adapters/registry.ts']);
  const timing = await inPage(
    session.driver,
    async (m, count) => {
      m.AppSettings.current.location = { company: 'Main Pharmacy', address1: '100 Elm Street', suite: '', city: 'Austin',
        state: 'TX', zipCode: '73301', contact: 'Pat', phoneNumber: '512-555-0100' };
      m.pluginRegistry.register({ id: 'CustomQR', name: 'bench' });
      m.pluginRegistry.setActive(m.pluginRegistry.get('CustomQR'));
      await m.initAppDb();
      const db = m.getAppDb();
      const pharmacy = { currentSelection: 'CustomQR', settings: { verboseLogging: false, delimiterSelect: '3' } };
      const shipment = { serviceType: 7, numberOfPackages: '1', declaredValue: 12.5, extraPrescriptions: ['RX2'],
        specialInstructions: 'Side gate', description: 'Cold pack', signatureRequired: true, needsRefrigeration: false };
      const customerOf = (i) => ({ firstName: 'F' + i, lastName: 'L' + i, address: i + ' Main Street', city: 'Dallas',
        state: 'TX', zipCode: '75001', phone: '555', email: '', company: '', searchedValue: 'RX' + i, pharmacyReferenceId: '' });
      // The parts apart: the builder alone, and a statement's round trip without a write.
      let started = performance.now();
      for (let i = 0; i < count; i++) m.buildOrderRecord(customerOf(i), shipment, customerOf(i));
      const build = performance.now() - started;
      started = performance.now();
      for (let i = 0; i < count; i++) await db._db.select('SELECT 1');
      const roundTrip = performance.now() - started;
      started = performance.now();
      for (let i = 0; i < count; i++) {
        const customer = customerOf(i);
        const record = m.buildOrderRecord(customer, shipment, customer);
        await db.insertShipment({ ID: i, TrackingNumber: 'TRK' + i, Description: record.Description }, customer, pharmacy);
      }
      return { total: performance.now() - started, build, roundTrip };
    },
    orders,
  );
  if (timing.thrown) throw new Error(timing.thrown);
  const db = join(home.env.XDG_DATA_HOME, IDENTIFIER, 'verudoraz-evoruduz.db');
  const rows = Number(execFileSync('sqlite3', [db, 'SELECT count(*) FROM shipments'], { encoding: 'utf8' }).trim());
  if (rows !== orders) throw new Error(`${rows} rows recorded of ${orders}`);
  console.log(`page: buildOrderRecord + insertShipment, ${orders} orders through the SQL service`);
  const line = (label, ms) => console.log(`  ${label.padEnd(34)} total ${ms.toFixed(0).padStart(6)} ms   per order ${(ms / orders).toFixed(3)} ms`);
  line('buildOrderRecord + insertShipment', timing.total);
  line('of which: buildOrderRecord alone', timing.build);
  line('a read-only statement round trip', timing.roundTrip);
} finally {
  await session.stop();
  await home.remove();
}
