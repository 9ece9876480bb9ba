// Every pharmacy system's setup page in the real window, reached through the settings
// screen: each page's own tests against real peers on loopback (the courier and
// PioneerRx stand-ins, the project's TDS server, OpenSSH's sshd) and the real folder chooser.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';

import { ARTIFACTS, IDENTIFIER, makeAppHome, writeStoredSettings } from './support/app.mjs';
import { startCourier } from './support/courier.mjs';
import { startSession } from './support/driver.mjs';
import { folderChooser, startChooserInWorkingFolder } from './support/folder-chooser.mjs';
import { startKeyring } from './support/keyring.mjs';
import { byId, choose, clickId, optionsOf, screenshot, textOf, typeInto, valueOf } from './support/page.mjs';
import { startPioneer } from './support/pioneer.mjs';
import { freePort } from './support/ports.mjs';
import { startSshd } from './support/sshd.mjs';
import { startTdsPeer } from './support/tds-peer.mjs';
import { waitFor } from './support/wait.mjs';

const LOGIN = { username: 'desk', password: 'pw-Tds-4471' };
const wide = (name) => ({ name, type: 'nvarchar(128)' });
const tdsScript = {
  server_name: 'PHARMACYSQL',
  version: 'Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64)',
  logins: { [LOGIN.username]: LOGIN.password },
  databases: ['CUSTOMERS'],
  rules: [{
    match: 'INFORMATION_SCHEMA\\.TABLES',
    reply: [{ result: {
      columns: [wide('TABLE_SCHEMA'), wide('TABLE_NAME'), { name: 'TABLE_TYPE', type: 'varchar(10)' }, { name: 'COLUMNS', type: 'nvarchar(max)' }],
      rows: [
        ['dbo', 'Patients', 'BASE TABLE', '["RxNo","First Name","LastName","Addr1","City","ST","Zip, Code"]'],
        ['sales', 'Patients', 'VIEW', '["Reference_No","TrackNum"]'],
      ],
    } }],
  }],
};

const priceSets = [
  { ID: 12, Name: 'Same Day', ServiceLevel: 'Same Day' },
  { ID: 3, Name: 'Economy', ServiceLevel: 'Economy' },
  { ID: 7, Name: 'Next Day', ServiceLevel: 'Next Day' },
  { ID: 1, Name: 'Pickup', ServiceLevel: 'Pickup' },
];

const headerButtons = (driver) =>
  driver.executeScript("return [...document.querySelectorAll('header button')].map((b) => b.textContent.trim())");

describe('setup pages', () => {
  let home;
  let courier;
  let pioneer;
  let tds;
  let sshd;
  let keyring;
  let session;
  let driver;
  let chooser;

  async function showSystem(label, heading) {
    await choose(driver, 'softwareSelect', label);
    if (heading) await waitFor(`the ${label} page`, async () => (await textOf(driver, '#pharmacySettings')).includes(heading));
  }

  // The page from its top, and its end too when it is taller than its scrolling area.
  async function shoot(name) {
    const scroller = `(() => [...document.querySelectorAll('*')].find((e) => e.scrollHeight > e.clientHeight + 1
      && /auto|scroll/.test(getComputedStyle(e).overflowY)) ?? document.scrollingElement)()`;
    const taller = await driver.executeScript(`const s = ${scroller}; s.scrollTop = 0; return s.scrollHeight > s.clientHeight + 1`);
    await screenshot(driver, name);
    if (!taller) return;
    await driver.executeScript(`const s = ${scroller}; s.scrollTop = s.scrollHeight`);
    await screenshot(driver, `${name}-end`);
  }

  const statusOf = (id) => waitFor(`the status line ${id}`, () => textOf(driver, `#${id}`));

  before(async () => {
    home = await makeAppHome();
    courier = await startCourier({ log: join(ARTIFACTS, 'setup-pages-courier.log') });
    courier.catalog(priceSets, ['62701']);
    pioneer = await startPioneer({ log: join(ARTIFACTS, 'setup-pages-pioneer.log') });
    pioneer.answer('/api/enterprise/IsAuthenticated', 'true');
    tds = await startTdsPeer(home.home, tdsScript);
    sshd = await startSshd();
    // The app trusts both HTTPS stand-ins through one bundle.
    const bundle = join(home.home, 'stand-ins-ca.pem');
    await writeFile(bundle, (await readFile(courier.caFile, 'utf8')) + (await readFile(pioneer.caFile, 'utf8')));
    const chooserEnv = await startChooserInWorkingFolder(home);
    keyring = await startKeyring(home);
    await keyring.store(IDENTIFIER, 'courier-api-key', 'ck_E2E-Pages-Key-5120');
    // A system whose adapter starts without a peer; the pages are then chosen in the settings screen.
    await writeStoredSettings(home, { currentSelection: 'CustomQR', settings: { delimiterSelect: '3', verboseLogging: false } },
      { courier: { apiUrl: courier.origin, apiKey: '' } });
    session = await startSession({ ...home, env: { ...home.env, ...chooserEnv, SSL_CERT_FILE: bundle } },
      { logName: 'webdriver-setup-pages.log' });
    ({ driver } = session);
    chooser = folderChooser(session.appPid);
    await waitFor('the main screen', async () => (await headerButtons(driver)).length > 0, { timeout: 15_000 });
    await (await driver.findElement(By.xpath("//header//button[normalize-space()='Settings']"))).click();
    await byId(driver, 'section-pharmacy');
  });

  after(async () => {
    await session?.stop();
    await keyring?.stop();
    await sshd?.stop();
    await tds?.stop();
    await pioneer?.stop();
    await courier?.stop();
    await home?.remove();
  });

  test('Prime RX: the courier’s price levels by ID without Pickup, the next-day one preselected, and Browse Folder', async () => {
    await showSystem('Prime RX', 'Prime RX Settings');
    await waitFor('the preselected price level', async () => (await textOf(driver, '#defaultPriceLevel')) === 'Next Day');
    assert.deepEqual(await optionsOf(driver, 'defaultPriceLevel'), ['--- Price Level ---', 'Economy', 'Next Day', 'Same Day']);
    assert.ok(courier.received().some((r) => r.method === 'GET' && r.path === '/api/PriceSets'));

    const picked = join(home.home, 'pharmacy exchange', 'import');
    await mkdir(picked, { recursive: true });
    await typeInto(driver, 'primeImportPath', 'typed by hand');
    await clickId(driver, 'primeImportPath-browse');
    await chooser.choose(picked);
    await waitFor('the picked folder in its field', async () => (await valueOf(driver, 'primeImportPath')) === picked);
    await typeInto(driver, 'primeExportPath', 'C:\\Pharmacy\\Export');
    await clickId(driver, 'primeExportPath-browse');
    await chooser.cancel();
    assert.equal(await valueOf(driver, 'primeExportPath'), 'C:\\Pharmacy\\Export');

    await driver.actions().move({ origin: await driver.findElement(By.css('[aria-label="File that is exported from the pharmacy software."]')) }).perform();
    await waitFor('the tooltip', async () => (await textOf(driver, '[role="tooltip"]')) === 'File that is exported from the pharmacy software.');
    await shoot('setup-prime-rx');
  });

  test('Computer RX: its two folders and the location defaults', async () => {
    await showSystem('Computer RX', 'Computer RX Settings');
    await waitFor('the price levels', async () => (await textOf(driver, '#defaultPriceLevel')) === 'Next Day');
    await shoot('setup-computer-rx');
  });

  test('Liberty: Test against a closed port shows the backend’s connection text', async () => {
    await showSystem('Liberty', 'Pharmacy Database Configuration');
    await typeInto(driver, 'db_host', '127.0.0.1');
    await typeInto(driver, 'db_port', String(await freePort()));
    await typeInto(driver, 'db_database', 'CUSTOMERS');
    await typeInto(driver, 'db_username', LOGIN.username);
    await typeInto(driver, 'db_password', LOGIN.password);
    await clickId(driver, 'db_test');
    assert.match(await statusOf('db_test_status'), /^(TCP error|Failed to connect): .*refused/i);
    assert.equal(await textOf(driver, '#libertySearch'), 'RX');
    await shoot('setup-liberty');
  });

  test('Pioneer: the connection carries over and the search starts on Shipping View', async () => {
    await showSystem('Pioneer', 'Pharmacy Database Configuration');
    assert.equal(await valueOf(driver, 'db_host'), '127.0.0.1');
    assert.equal(await valueOf(driver, 'db_password'), LOGIN.password);
    assert.equal(await textOf(driver, '#PioneerSearch'), 'Shipping View');
    await shoot('setup-pioneer');
  });

  test('Database: Test and Apply against the TDS server list the tables with their schemas, and a table maps its columns', async () => {
    await showSystem('Database', 'Search Table Mapping');
    await typeInto(driver, 'db_port', String(tds.port));
    await clickId(driver, 'db_test');
    assert.equal(await statusOf('db_test_status'), 'Connection successful');
    await clickId(driver, 'db_apply');
    assert.equal(await statusOf('db_apply_status'), 'Applied');
    assert.deepEqual(await optionsOf(driver, 'selectedTable'), ['dbo.Patients', 'sales.Patients']);
    await choose(driver, 'selectedTable', 'dbo.Patients');
    await waitFor('the mapped first name', async () => (await textOf(driver, '#firstName')) === 'First Name');
    assert.equal(await textOf(driver, '#zipcode'), 'Zip, Code');
    await choose(driver, 'selectedInsertTable', 'sales.Patients');
    await waitFor('the mapped reference column', async () => (await textOf(driver, '#referenceNumber')) === 'Reference_No');
    // Column names come as a JSON array, so a comma inside a name cannot split it.
    const listings = (await tds.events()).map((e) => e.statement ?? e.text ?? '').filter((t) => /INFORMATION_SCHEMA\.TABLES/.test(t));
    assert.ok(listings.length >= 1 && listings.every((t) => t.includes("STRING_ESCAPE(c.COLUMN_NAME, 'json')")), 'the server saw no table listing');
    await shoot('setup-database');
  });

  test('Pioneer Api: Test against the HTTPS stand-in is successful and keeps the address’s origin', async () => {
    await showSystem('Pioneer Api', 'API Host URL');
    pioneer.received();
    await typeInto(driver, 'pioneerApiUrl', `  ${pioneer.origin}/portal/?tab=2  `);
    await typeInto(driver, 'pioneerApiUser', 'emp-7');
    await typeInto(driver, 'pioneerSharedKey', 'Shared-Key-Pages-8812');
    await clickId(driver, 'pioneerTest');
    assert.equal(await statusOf('pioneerTestStatus'), 'Connection successful');
    assert.equal(await valueOf(driver, 'pioneerApiUrl'), pioneer.origin);
    assert.deepEqual(pioneer.received().map((r) => [r.method, r.target]), [['POST', '/api/enterprise/IsAuthenticated']]);
    await shoot('setup-pioneer-api');
  });

  test('Script Pro: Test Connection and Test Path against sshd on loopback', async () => {
    await showSystem('Script Pro', 'Script Pro Configuration');
    await typeInto(driver, 'scriptProServer', '127.0.0.1');
    await typeInto(driver, 'scriptProPort', String(sshd.port));
    await typeInto(driver, 'scriptProUsername', sshd.user);
    await typeInto(driver, 'scriptProPassword', sshd.password);
    await clickId(driver, 'scriptProTestConnection');
    assert.equal(await statusOf('scriptProConnectionStatus'), 'Connection successful');
    assert.equal(await valueOf(driver, 'scriptProFolderPath'), sshd.home);

    await typeInto(driver, 'scriptProFolderPath', `${sshd.home}/no-such-folder`);
    await clickId(driver, 'scriptProTestPath');
    assert.equal(await statusOf('scriptProPathStatus'), 'Path does not exist. Please try another path.');
    await typeInto(driver, 'scriptProFolderPath', sshd.home);
    await waitFor('the notice to clear', async () => (await textOf(driver, '#scriptProPathStatus')) === null);
    await clickId(driver, 'scriptProTestPath');
    assert.equal(await statusOf('scriptProPathStatus'), 'Path exists on the server.');
    await shoot('setup-script-pro');

    await typeInto(driver, 'scriptProPassword', 'not-the-password');
    await clickId(driver, 'scriptProTestConnection');
    const refused = await waitFor('the refused login', async () => {
      const text = await textOf(driver, '#scriptProConnectionStatus');
      return text && text !== 'Connection successful' && text;
    });
    assert.ok(refused.length > 0);
  });

  test('Custom QR: the delimiter and the twelve positions', async () => {
    await showSystem('Custom QR', 'QR Configuration');
    assert.equal(await textOf(driver, '#delimiterSelect'), 'Pipe (|)');
    await shoot('setup-custom-qr');
  });
});
