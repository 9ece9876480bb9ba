// The ScriptPro adapter in the real window: the scanned batch becomes one shipping-status
// row, uploaded by the real backend to a real sshd and read back with OpenSSH's sftp.
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { makeAppHome } from './support/app.mjs';
import { startSession } from './support/driver.mjs';
import { inPage, loadPageModules } from './support/page-modules.mjs';
import { startSshd } from './support/sshd.mjs';

const SCAN = ' B-77 ~Mary Ann Smith~9 Elm St, Apt "2"~Springfield~IL~62704~2175550100~m@example.com~1';
const HEADER = 'Batch Identifier,Carrier,Service,Tracking Number,Shipping Charges,Shipment Date,Shipped to Street,' +
  'Shipped to City,Shipped to State,Shipped to Zip';

describe('ScriptPro adapter against the real backend and sshd', () => {
  let home;
  let sshd;
  let session;
  let local;

  before(async () => {
    sshd = await startSshd();
    sshd.sftp('mkdir inbox\n');
    local = await mkdtemp(join(tmpdir(), 've-e2e-scriptpro-'));
    home = await makeAppHome();
    session = await startSession(home, { logName: 'webdriver-script-pro-adapter.log' });
    await loadPageModules(session.driver, ['adapters/script-pro.ts']);
  });

  after(async () => {
    await session?.stop();
    await sshd?.stop();
    await home?.remove();
    if (local) await rm(local, { recursive: true, force: true });
  });

  test('the scanned batch becomes one CSV row on the server', async () => {
    const settings = {
      server: { serverHost: '127.0.0.1', port: sshd.port, username: sshd.user, password: sshd.password },
      folderPath: `${sshd.home}/inbox/`,
      verboseLogging: true,
    };
    const shipment = {
      serviceType: 'Next Day',
      order: { TrackingNumber: 'LUMO0001234', TotalCost: 12.5, CollectionArrivalWindow: { EarliestTime: '2026-01-05T09:00:00' } },
      extra: [],
    };
    const outcome = await inPage(session.driver, async ({ ScriptProPlugin }, settings, scan, shipment) => {
      const plugin = new ScriptProPlugin();
      const initialized = await plugin.initialize(settings, {});
      const found = await plugin.searchCustomer(scan);
      const written = await plugin.afterShipmentCreated(shipment, found.data);
      return { initialized, found, written };
    }, settings, SCAN, shipment);

    assert.deepEqual(outcome.initialized, { status: 'success', data: null });
    assert.equal(outcome.found.data.lastName, 'Ann Smith');
    assert.deepEqual(outcome.written, { status: 'success', data: null });

    const listing = sshd.sftp('ls -1 inbox\n').split('\n').filter((line) => line.includes('ShippingStatus_'));
    assert.equal(listing.length, 1, listing.join('\n'));
    const name = listing[0].trim().split('/').pop();
    assert.match(name, /^ShippingStatus_\d{13}\.csv$/);
    sshd.sftp(`get inbox/${name} ${join(local, name)}\n`);
    const lines = (await readFile(join(local, name), 'utf8')).split(/\r?\n/).filter(Boolean);
    assert.deepEqual(lines, [
      HEADER,
      ' B-77 ,lumo,Next Day,LUMO0001234,12.5,2026-01-05T09:00:00,"9 Elm St, Apt ""2""",Springfield,IL,62704',
    ]);
    assert.ok(!(await home.readLog()).includes(sshd.password), 'the SFTP password reached the log');
  });
});
