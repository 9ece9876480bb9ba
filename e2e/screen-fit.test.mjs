// Every screen on the monitors and text sizes a pharmacy has: a maximised window on
// 1024x768, 1280x720 and 1366x768, the desktop's text at 1.5x, and a 2560x1440 monitor
// at 2x. On each, every control can be scrolled to and seen whole, the main actions
// need no sideways scroll, and nothing covers anything. At one size the same walk
// also runs axe-core on each screen.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

import { ARTIFACTS, IDENTIFIER, makeAppHome } from './support/app.mjs';
import { axeFindings } from './support/axe.mjs';
import { startCourier } from './support/courier.mjs';
import { startDisplay } from './support/display.mjs';
import { startSession } from './support/driver.mjs';
import { startKeyring } from './support/keyring.mjs';
import { layoutFaults } from './support/layout-check.mjs';
import { screenshot } from './support/page.mjs';
import { PRICE_SETS, SERVICE_AREA, walkScreens } from './support/screen-walk.mjs';
import { startUpdateSource } from './support/update-source.mjs';
import { waitFor } from './support/wait.mjs';

const SIZES = [
  { name: '1024x768', width: 1024, height: 768 },
  { name: '1280x720', width: 1280, height: 720 },
  { name: '1366x768', width: 1366, height: 768, axe: true },
  { name: '1366x768-text-1.5x', width: 1366, height: 768, env: { GDK_DPI_SCALE: '1.5' } },
  // The window's size is in the desktop's units: half the monitor's pixels each way.
  { name: '2560x1440-scale-2x', width: 1280, height: 720, screen: [2560, 1440], env: { GDK_SCALE: '2' } },
];

// The predecessor's settings, so that the run opens on the legacy import screen.
const LEGACY_SETTINGS = {
  pharmacySoftware: { default: 5 },
  db: null,
  api: { url: 'https://api.courier.test' },
  loc: {
    company: 'Main Street Pharmacy', address: '100 Main St', suite: '', city: 'Austin', zip: SERVICE_AREA, state: 'TX',
    phone: '512-555-0100', contact: 'Ann Lee', printer: null, printerOption: '', printDescription: false,
    printSpecial: false, printFlip: false, printerType: '', labelSize: '', printerProgLang: '',
  },
  liberty: null, pioneer: null, customDbMapping: null, pioneerApiSettings: null, priceLevelDefault: null, nameReq: null, qr: null,
};

const ORDER_FILE = [
  'OrderID,FirstName,LastName,Add1,Add2,State,City,ZipCode,RxList,RxCount,PhoneNum,Notes',
  `PX1001,Mara,Quill,4210 Birchwood Lane,Apt 3,TX,Austin,${SERVICE_AREA},RX11/RX12,2,512-555-0142,Leave at the back door`,
  `PX1002,Tom,Reed,7 Elm St,,TX,Austin,${SERVICE_AREA},RX21,1,512-555-0177,`,
  '',
].join('\n');

// Transitions (tab fades, popovers opening) ended; spinners and other endless ones aside.
const settled = (driver) => waitFor('the screen to settle', () => driver.executeScript(
  "return document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getTiming().iterations === Infinity)"));

let courier;
before(async () => {
  courier = await startCourier({ log: join(ARTIFACTS, 'screen-fit-courier.log') });
  courier.catalog(PRICE_SETS, [SERVICE_AREA]);
});
after(async () => courier?.stop());

for (const size of SIZES) {
  describe(`every screen at ${size.name}`, () => {
    let home;
    let keyring;
    let source;
    let display;
    let session;
    const walk = {};

    before(async () => {
      home = await makeAppHome();
      keyring = await startKeyring(home);
      const legacyDir = join(home.env.XDG_DATA_HOME, 'LumoCourierService');
      await mkdir(legacyDir, { recursive: true });
      await writeFile(join(legacyDir, 'settings'), JSON.stringify(LEGACY_SETTINGS));
      source = await startUpdateSource(home, { version: '1.0.8' });
      // One trust file for both peers.
      const trust = join(home.home, 'trust.pem');
      await writeFile(trust, (await readFile(courier.caFile, 'utf8')) + (await readFile(source.env.SSL_CERT_FILE, 'utf8')));
      display = size.screen ? await startDisplay(...size.screen) : null;
      const env = { ...home.env, ...source.env, SSL_CERT_FILE: trust, ...display?.env, ...size.env };
      session = await startSession({ ...home, env }, { logName: `webdriver-screen-fit-${size.name}.log` });
      await session.driver.manage().window().setRect({ x: 0, y: 0, width: size.width, height: size.height });

      const folders = { in: join(home.home, 'prime-in'), out: join(home.home, 'prime-out') };
      for (const folder of Object.values(folders)) await mkdir(folder, { recursive: true });
      const db = join(home.env.XDG_DATA_HOME, IDENTIFIER, 'verudoraz-evoruduz.db');
      Object.assign(walk, {
        driver: session.driver,
        courier,
        folders,
        sql: (query) => execFileSync('sqlite3', [db, query]),
        dropOrders: () => writeFile(join(folders.in, 'import.csv'), ORDER_FILE),
      });
    });

    after(async () => {
      await session?.stop();
      await display?.stop();
      await source?.stop();
      await keyring?.stop();
      await home?.remove();
    });

    test(`each screen's controls can be scrolled to, seen whole and uncovered${size.axe ? ', with no serious axe finding' : ''}`, async (t) => {
      const { driver } = walk;
      const rect = await driver.manage().window().getRect();
      assert.deepEqual([rect.width, rect.height], [size.width, size.height], 'the window did not take the size');
      const results = await walkScreens(walk, async (screen) => {
        await settled(driver);
        await screenshot(driver, `fit-${size.name}-${screen.name}`, { settleMs: 0 });
        const faults = await layoutFaults(driver, screen);
        if (size.axe) for (const f of await axeFindings(driver)) faults.push(`axe ${f.rule}: ${f.nodes.map((n) => n.target).join(', ')}`);
        if (faults.length > 0) t.diagnostic(`${screen.name}: ${faults.join('; ')}`);
        return faults;
      });
      const faulty = results.filter((r) => r.result.length > 0).map((r) => `${r.name}:\n  ${r.result.join('\n  ')}`);
      assert.deepEqual(faulty, [], `screens with faults at ${size.name}:\n${faulty.join('\n')}`);
    });
  });
}
