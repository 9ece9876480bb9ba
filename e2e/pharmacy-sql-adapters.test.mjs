// The three SQL Server pharmacy adapters in the real window against the real backend and
// the project's scripted SQL Server: what they find, and what the server receives.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { By, until } from 'selenium-webdriver';

import { IDENTIFIER, makeAppHome, writeStoredSettings } from './support/app.mjs';
import { startSession } from './support/driver.mjs';
import { startKeyring } from './support/keyring.mjs';
import { inPage, loadPageModules } from './support/page-modules.mjs';
import { startTdsPeer } from './support/tds-peer.mjs';
import { waitFor } from './support/wait.mjs';

const LOGIN = { username: 'desk', password: 'pw; {=x' };
const literally = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const columns = (spec) => spec.map(([name, type]) => ({ name, type }));
const oneLine = (text) => text.replace(/\s+/g, ' ').trim();

const libertyColumns = columns([
  ['LastName', 'nvarchar(50)'], ['FirstName', 'nvarchar(50)'], ['Street', 'nvarchar(50)'], ['Suite', 'nvarchar(20)'],
  ['City', 'nvarchar(50)'], ['State', 'nchar(2)'], ['Zip', 'nvarchar(5)'], ['ZipPlus', 'nchar(5)'], ['Phone', 'nvarchar(20)'],
  ['FamilyIdentification', 'nvarchar(20)'], ['ScriptNumber', 'nvarchar(20)'], ['EmailAddress', 'nvarchar(100)'],
]);
const pioneerColumns = columns([
  ['PatientFullNameFirstThenLast', 'nvarchar(100)'], ['PatientAddress', 'nvarchar(100)'], ['StateCode', 'nvarchar(2)'],
  ['ZipCode', 'nvarchar(10)'], ['Email', 'nvarchar(100)'], ['PatientCityStateZip', 'nvarchar(100)'],
  ['PatientCellPhone', 'nvarchar(20)'], ['PatientPhone', 'nvarchar(20)'], ['SaleTransactionID', 'int'],
  ['SaleReceiptNumber', 'nvarchar(20)'], ['ShippingDeclaredValue', 'decimal(10,2)'], ['DeliveryShopperID', 'nvarchar(20)'],
]);
const customColumns = columns([['Last Name', 'nvarchar(50)'], ['First', 'nvarchar(50)'], ['Addr1', 'nvarchar(50)'],
  ['Cold', 'bit'], ['City', 'nvarchar(50)'], ['St', 'nvarchar(2)'], ['Zip', 'int'], ['Phone', 'nvarchar(20)']]);

const rule = (match, reply) => ({ match, kind: 'rpc', reply });
const script = {
  server_name: 'PHARMACYSQL',
  version: 'Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64)',
  logins: { [LOGIN.username]: LOGIN.password },
  databases: ['LIBERTY', 'PIONEER', 'CUSTOMERS'],
  rules: [
    rule(literally('FROM [RXShipmentView] WHERE ScriptNumber = @P1'), [{ result: { columns: libertyColumns, rows: [
      ['PUBLIC', 'JOHN', '12 Main St', 'Apt 4', 'BOSTON', 'MA', '02134', '1234 ', '6175550100', 'F-77', '12345', null],
    ] } }]),
    rule('INSERT INTO rxqShipment', [{ count: 1 }, { count: 1 }]),
    rule('SaleTransactionShippingAddressView', [{ result: { columns: pioneerColumns, rows: [] } }]),
    rule('SaleTransactionDeliveryAddressView', [{ result: { columns: pioneerColumns, rows: [
      ['MARY ANN SMITH', '9 Elm St', null, null, 'mary@example.com', 'SPRINGFIELD, IL 62704', '', '2175550100', 90017,
        'R-5512', '25.00', null],
    ] } }]),
    rule(literally('INSERT INTO PointOfSale.Shipment'), [{ count: 1 }]),
    rule(literally('WHERE [Rx]]No] = @P1'), [{ result: { columns: customColumns, rows: [] } }]),
    rule(literally('WHERE [Barcode] = @P1'), [{ result: { columns: customColumns, rows: [
      ['PUBLIC', 'JOHN', '9 Elm St', true, 'BOSTON', 'MA', 2134, '5550100'],
    ] } }]),
    // Three rows at once break a key; two go in.
    rule(`${literally('INSERT INTO [Ship Log]')}.*@P5`, [{ count: 1 }, { error: { number: 2627, class: 14, message:
      "Violation of PRIMARY KEY constraint 'PK_ShipLog'. Cannot insert duplicate key in object 'dbo.Ship Log'." } }]),
    rule(literally('INSERT INTO [Ship Log]'), [{ count: 1 }, { count: 1 }]),
  ],
};

// An adapter's success without data, as it leaves the window.
const DONE = { status: 'success', data: null };
const shipment = (extra) => ({ serviceType: 'Next Day', order: { ID: 41, TrackingNumber: 'LUMO0001234', TotalCost: 12.5 }, extra });

describe('SQL Server pharmacy adapters against the real backend', () => {
  let home;
  let peer;
  let session;
  const database = (name) => ({ host: '127.0.0.1', port: peer.port, instance: '', database: name, ...LOGIN });
  // The statements the server received since `mark`, with their values.
  const received = async (mark) =>
    (await peer.events('rpc')).slice(mark).map((e) => [oneLine(e.statement), e.values.map((v) => v.value)]);
  const mark = async () => (await peer.events('rpc')).length;

  before(async () => {
    home = await makeAppHome();
    peer = await startTdsPeer(home.home, script);
    session = await startSession(home, { logName: 'webdriver-sql-adapters.log' });
    await loadPageModules(session.driver, ['adapters/liberty.ts', 'adapters/pioneer.ts', 'adapters/custom-database.ts']);
  });

  after(async () => {
    await session?.stop();
    await peer?.stop();
    await home?.remove();
  });

  test('Liberty finds a prescription’s customer and records both prescriptions of the shipment', async () => {
    const from = await mark();
    const settings = { database: database('LIBERTY'), searchOption: 'RX', verboseLogging: true };
    const outcome = await inPage(session.driver, async ({ LibertyPlugin }, settings, shipment) => {
      const plugin = new LibertyPlugin();
      const initialized = await plugin.initialize(settings, {});
      const found = await plugin.searchCustomer('RX1234501');
      const written = await plugin.afterShipmentCreated(shipment, found.data);
      return { initialized, found, written };
    }, settings, shipment(['555']));

    assert.deepEqual(outcome.initialized, DONE);
    assert.equal(outcome.found.status, 'success', JSON.stringify(outcome.found));
    const { metadata, ...customer } = outcome.found.data;
    assert.deepEqual(customer, {
      firstName: 'JOHN', lastName: 'PUBLIC', address: '12 Main St Apt 4', city: 'BOSTON', state: 'MA', zipCode: '02134-1234',
      phone: '6175550100', email: '', company: '', pharmacyReferenceId: 'RX1234501', searchedValue: 'RX1234501',
    });
    assert.deepEqual([metadata.suite, metadata.familyIdentification, metadata.originalRow.EmailAddress], ['Apt 4', 'F-77', null]);
    assert.deepEqual(outcome.written, DONE);

    const [search, insert, ...more] = await received(from);
    assert.deepEqual(more, []);
    assert.deepEqual(search, [
      'SELECT LastName, FirstName, Street, Suite, City, State, Zip, ZipPlus, Phone, FamilyIdentification, ScriptNumber, ' +
        'EmailAddress FROM [RXShipmentView] WHERE ScriptNumber = @P1', ['12345']]);
    const row = (k) => `INSERT INTO rxqShipment (ShipmentType, ShipmentMethod, Reference, ShipmentCost, ShipDate, ` +
      `ShippedAddress, ShippedCity, ShippedState, ShippedZip, ShippedName, ShippedPhone, PackageCount, TrackingNumber) ` +
      `VALUES ('LUMO', ${Array.from({ length: 10 }, (_, i) => `@P${k + i + 1}`).join(', ')}, '1', @P${k + 11});`;
    assert.equal(insert[0], `SET XACT_ABORT ON; BEGIN TRAN; ${row(0)} ${row(11)} COMMIT TRAN;`);
    const shipDate = insert[1][3];
    assert.match(shipDate, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    const values = (reference) => ['Next Day', reference, 12.5, shipDate, '12 Main St Apt 4', 'BOSTON', 'MA', '021341234',
      'JOHN PUBLIC', '6175550100', 'LUMO0001234'];
    assert.deepEqual(insert[1], [...values('RX1234501'), ...values('555')]);
    await waitFor('the verbose search line in the app’s log', async () =>
      (await home.readLog()).includes('Attempting to search for liberty customer: RX1234501'));
  });

  test('PioneerRx falls back to the delivery view and records the sale receipt', async () => {
    const from = await mark();
    const settings = { database: database('PIONEER'), searchOption: 'ShippingView', verboseLogging: false };
    const outcome = await inPage(session.driver, async ({ PioneerPlugin }, settings, shipment) => {
      const plugin = new PioneerPlugin();
      await plugin.initialize(settings, {});
      const found = await plugin.searchCustomer(' 0012 ');
      const written = await plugin.afterShipmentCreated(shipment, found.data);
      return { found, written };
    }, settings, shipment([]));

    assert.equal(outcome.found.status, 'success', JSON.stringify(outcome.found));
    const { metadata, ...customer } = outcome.found.data;
    assert.deepEqual(customer, {
      firstName: 'MARY', lastName: 'SMITH', address: '9 Elm St', city: 'SPRINGFIELD', state: 'IL', zipCode: '62704',
      phone: '2175550100', email: 'mary@example.com', company: '', pharmacyReferenceId: ' 0012 ', searchedValue: ' 0012 ',
    });
    assert.deepEqual([metadata.saleTransactionId, metadata.saleReceiptNumber, metadata.deliveryShopperId,
      metadata.originalRow.ShippingDeclaredValue], ['90017', 'R-5512', '', 25]);
    assert.deepEqual(outcome.written, DONE);

    const view = (name) => 'SELECT PatientFullNameFirstThenLast, PatientAddress, StateCode, ZipCode, Email, ' +
      'PatientCityStateZip, PatientCellPhone, PatientPhone, SaleTransactionID, SaleReceiptNumber, ShippingDeclaredValue, ' +
      `DeliveryShopperID FROM PointOfSale.${name} WHERE LTRIM(RTRIM(Barcode)) = @P1`;
    assert.deepEqual(await received(from), [
      [view('SaleTransactionShippingAddressView'), ['0012']],
      [view('SaleTransactionDeliveryAddressView'), ['0012']],
      ['INSERT INTO PointOfSale.Shipment (SaleReceiptString, TrackingNumber) VALUES (@P1, @P2)', ['R-5512', 'LUMO0001234']],
    ]);
  });

  describe('custom database', () => {
    const mapping = (fields) => ({
      tableName: '', primarySearch: '', secondarySearch: '', firstName: '', lastName: '', addressOne: '', addressTwo: '',
      addressThree: '', city: '', state: '', zipcode: '', areaCode: '', phoneNumber: '', email: '', company: '',
      instructions: '', descriptions: '', isSignatureRequired: '', needsRefrigeration: '', referenceNumber: '',
      trackingNumber: '', ...fields,
    });
    const settings = () => ({
      database: database('CUSTOMERS'),
      selectedSearchTable: mapping({ tableName: 'Patients', primarySearch: 'Rx]No', secondarySearch: 'Barcode',
        lastName: 'Last Name', firstName: 'First', addressOne: 'Addr1', needsRefrigeration: 'Cold', city: 'City',
        state: 'St', zipcode: 'Zip', phoneNumber: 'Phone' }),
      selectedInsertTable: mapping({ tableName: 'Ship Log', referenceNumber: 'Reference', trackingNumber: 'Tracking' }),
      firstNameRequired: true, lastNameRequired: true, verboseLogging: false,
    });
    const run = (extra) => inPage(session.driver, async ({ DatabasePlugin }, settings, shipment) => {
      const plugin = new DatabasePlugin();
      await plugin.initialize(settings, {});
      const found = await plugin.searchCustomer(' 77 ');
      const written = await plugin.afterShipmentCreated(shipment, found.data);
      return { found, written };
    }, settings(), shipment(extra));
    const lookup = (by) => 'SELECT [Last Name], [First], [Addr1], [Cold], [City], [St], [Zip], [Phone] FROM [Patients] ' +
      `WHERE ${by} = @P1`;
    const insert = (n) => `INSERT INTO [Ship Log] ([Reference], [Tracking]) VALUES (@P${n}, @P${n + 1});`;

    test('a primary miss finds the customer by the second column; the shipment’s references go in together', async () => {
      const from = await mark();
      const outcome = await run(['555']);
      assert.equal(outcome.found.status, 'success', JSON.stringify(outcome.found));
      assert.deepEqual(outcome.found.data, {
        firstName: 'JOHN', lastName: 'PUBLIC', address: '9 Elm St  ', city: 'BOSTON', state: 'MA', zipCode: '2134',
        phone: ' 5550100', email: '', company: '', pharmacyReferenceId: ' 77 ', searchedValue: ' 77 ',
        metadata: { instructions: '', description: '', isSignatureRequired: false, needsRefrigeration: true },
      });
      assert.deepEqual(outcome.written, DONE);
      assert.deepEqual(await received(from), [
        [lookup('[Rx]]No]'), ['77']],
        [lookup('[Barcode]'), ['77']],
        [`SET XACT_ABORT ON; BEGIN TRAN; ${insert(1)} ${insert(3)} COMMIT TRAN;`, [' 77 ', 'LUMO0001234', '555', 'LUMO0001234']],
      ]);
    });

    test('a refused write-back reports the server’s reason and the references not written', async () => {
      const from = await mark();
      const outcome = await run(['555', '556']);
      assert.equal(outcome.written.status, 'error');
      assert.equal(outcome.written.error.type, 'unknown');
      assert.ok(outcome.written.error.message.startsWith('Failed to insert reference " 77 , 555, 556" into Custom database: '),
        outcome.written.error.message);
      assert.match(outcome.written.error.message, /Violation of PRIMARY KEY constraint 'PK_ShipLog'/);
      const statements = (await received(from)).map(([text]) => text);
      assert.deepEqual(statements.at(-1), `SET XACT_ABORT ON; BEGIN TRAN; ${insert(1)} ${insert(3)} ${insert(5)} COMMIT TRAN;`);
    });
  });
});

describe('page start with Liberty selected', () => {
  let home;
  let peer;
  let keyring;
  let session;

  before(async () => {
    home = await makeAppHome();
    peer = await startTdsPeer(home.home, script);
    keyring = await startKeyring(home);
    // The password is blank in the file; the page fills it from the credential store.
    const database = { host: '127.0.0.1', port: peer.port, instance: '', database: 'LIBERTY', ...LOGIN, password: '' };
    await writeStoredSettings(home, {
      currentSelection: 'Liberty', settings: { database, searchOption: 'RX', verboseLogging: false },
    });
    await keyring.store(IDENTIFIER, 'liberty-database-password', LOGIN.password);
    session = await startSession(home, { logName: 'webdriver-liberty-start.log' });
  });

  after(async () => {
    await session?.stop();
    await keyring?.stop();
    await peer?.stop();
    await home?.remove();
  });

  test('the adapter logs in with the stored password and the main screens open', async () => {
    const login = await waitFor('a login at the SQL Server', async () => (await peer.events('login'))[0], { timeout: 15_000 });
    assert.deepEqual([login.user, login.database, login.password], [LOGIN.username, 'LIBERTY', LOGIN.password]);
    await session.driver.wait(until.elementLocated(By.css('main')), 15_000);
    const buttons = await session.driver.executeScript(
      "return [...document.querySelectorAll('header button')].map((b) => b.textContent.trim())");
    assert.deepEqual(buttons, ['Home', 'Settings']);
    assert.ok(!(await home.readLog()).includes('Failed to initialize plugin'), await home.readLog());
  });
});
