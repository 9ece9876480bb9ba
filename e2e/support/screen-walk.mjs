// Every screen of the app in one walk through a single run: the legacy import in
// front of the wizard, each wizard step and each system's setup page, the
// search-and-ship screens, every settings section and setup page, the order board's
// tabs and row editor, and the update screens. Each screen says how it is reached
// from the one before it and which controls are its main actions; a check (layout,
// accessibility) runs over each screen as the walk reaches it.
import { By, until } from 'selenium-webdriver';

import { ELEMENT_TIMEOUT, byId, choose, clickFree, clickId, typeInto, waitForToast } from './page.mjs';
import { waitFor } from './wait.mjs';

const SYSTEMS = [
  ['Liberty', 'liberty'], ['Pioneer', 'pioneer'], ['Database', 'database'], ['Pioneer Api', 'pioneer-api'],
  ['Script Pro', 'script-pro'], ['Custom QR', 'custom-qr'], ['Prime RX', 'prime-rx'], ['Computer RX', 'computer-rx'],
];

const COURIER_KEY = 'ck_E2E-Screen-Walk-5120';
export const PRICE_SETS = [
  { ID: 3, Name: 'Same', ServiceLevel: 'Same Day' },
  { ID: 7, Name: 'Early', ServiceLevel: 'Next Day Early' },
];
export const SERVICE_AREA = '73301';
export const LOCATION = {
  location_company: 'Main Street Pharmacy', location_address1: '100 Main St', location_suite: 'Ste 4',
  location_city: 'Austin', location_state: 'TX', location_zip: SERVICE_AREA, location_contact: 'Ann Lee',
  location_phone: '512-555-0100',
};
// A normal US address, as a search or a person fills the form.
const SHIP_TO = {
  firstName: 'Mara', lastName: 'Quill', address: '4210 Birchwood Lane', city: 'Austin', state: 'TX',
  zipCode: SERVICE_AREA, phone: '512-555-0142', email: 'mara.quill@example.com', company: 'Quill Family Care',
};

const stepTitle = (driver) =>
  driver.executeScript('return document.querySelector(\'[aria-current="step"]\')?.getAttribute("aria-label") ?? null');
export const waitForStep = (driver, title) => waitFor(`the ${title} step`, async () => (await stepTitle(driver)) === title);

async function header(driver, label) {
  const [button] = await driver.findElements(By.xpath(`//header//button[normalize-space()="${label}"]`));
  await clickFree(driver, button);
}

// Error toasts stay until closed, and on a narrow window one lies over the tabs. A
// click from the page itself, as a WebDriver click misses on a zoomed page. The
// toaster draws three at most: one held back comes into view as those go.
const closeToasts = (driver) => driver.executeAsyncScript(`
  const done = arguments[arguments.length - 1];
  (async () => {
    for (let round = 0; round < 20; round++) {
      const close = document.querySelectorAll('[data-toast][data-type="error"] [data-close-button]');
      if (close.length === 0) break;
      close.forEach((b) => b.click());
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    }
    done();
  })();`);

async function showTab(driver, tab) {
  await closeToasts(driver);
  await clickId(driver, `tab-${tab}`);
  await waitFor(`the ${tab} tab`, async () => (await driver.executeScript(
    `return document.getElementById('tab-${tab}').getAttribute('aria-selected')`)) === 'true');
}

const rowShown = (driver, id) => waitFor(`the order ${id} on the board`, async () =>
  (await driver.findElements(By.css(`tr[data-order="${id}"]`))).length > 0, { timeout: 20_000 });

// The wizard's Pharmacy step for one system, left again by Back.
const wizardPage = ([label, tag]) => ({
  name: `wizard-pharmacy-${tag}`,
  async reach({ driver }) {
    await choose(driver, 'softwareSelect', label);
    await clickId(driver, 'setupNext');
    await waitForStep(driver, 'Pharmacy');
  },
  actions: ['#setupNext', '#setupBack', '[aria-current="step"]'],
  async leave({ driver }) {
    await clickId(driver, 'setupBack');
    await byId(driver, 'softwareSelect');
  },
});

// A setup page as the settings screen shows it.
const settingsPage = ([label, tag]) => ({
  name: `settings-pharmacy-${tag}`,
  async reach({ driver }) {
    await choose(driver, 'softwareSelect', label);
  },
  actions: ['#settingsSave'],
});

// A settings section, known by a control only it shows.
const settingsSection = (id, shows, actions = ['#settingsSave']) => ({
  name: `settings-${id}`,
  async reach({ driver }) {
    await clickId(driver, `section-${id}`);
    await driver.wait(until.elementLocated(By.css(shows)), ELEMENT_TIMEOUT);
  },
  actions,
});

const boardTab = (tab, actions) => ({
  name: `board-${tab}`,
  reach: ({ driver }) => showTab(driver, tab),
  actions,
});

// Each screen: `name`; `reach(walk)` from the screen before it; `actions`, its main
// actions (CSS selectors); `inView`, those that must show without any scrolling;
// `leave(walk)` where the next screen starts elsewhere. `walk` holds the `driver`, the
// `courier` stand-in, the PrimeRx `folders`, `sql(query)` on the app's database and
// `dropOrders()`, which puts an order file into the import folder; a `printer` given is
// chosen at the Printing step.
export const SCREENS = [
  {
    name: 'legacy-import',
    reach: ({ driver }) => byId(driver, 'legacy-import'),
    actions: ['#importSettings', '#startFresh'],
    async leave({ driver }) {
      await clickId(driver, 'startFresh');
      await byId(driver, 'setup-wizard');
    },
  },
  {
    name: 'wizard-software',
    reach: ({ driver }) => byId(driver, 'softwareSelect'),
    actions: ['#setupNext'],
  },
  ...SYSTEMS.map(wizardPage),
  {
    name: 'wizard-courier',
    async reach({ driver, courier }) {
      await choose(driver, 'softwareSelect', 'Custom QR');
      await clickId(driver, 'setupNext');
      await waitForStep(driver, 'Pharmacy');
      await clickId(driver, 'setupNext');
      await waitForStep(driver, 'Courier');
      await typeInto(driver, 'courierKey', COURIER_KEY);
      await typeInto(driver, 'courierUrl', courier.origin);
    },
    actions: ['#setupNext', '#setupBack'],
  },
  {
    name: 'wizard-location',
    async reach({ driver }) {
      await clickId(driver, 'setupNext');
      await waitForStep(driver, 'Location');
      for (const [id, text] of Object.entries(LOCATION)) await typeInto(driver, id, text);
    },
    actions: ['#setupNext', '#setupBack'],
  },
  {
    name: 'wizard-printing',
    async reach({ driver, printer }) {
      await clickId(driver, 'setupNext');
      await waitForStep(driver, 'Printing');
      if (printer) await choose(driver, 'printerSelect', printer);
    },
    actions: ['#setupNext', '#setupBack'],
  },
  {
    name: 'ship-form',
    async reach({ driver }) {
      await clickId(driver, 'setupNext');
      await byId(driver, 'createShipment');
    },
    actions: ['#createShipment', 'aside button'],
    inView: ['#createShipment', 'aside button'],
  },
  {
    name: 'ship-form-messages',
    async reach({ driver }) {
      await clickId(driver, 'createShipment');
      await waitFor('the form\'s messages', async () =>
        (await driver.findElements(By.css('#state-message'))).length > 0);
    },
    actions: ['#createShipment'],
    inView: ['#createShipment', 'aside button'],
  },
  {
    // Every field shows its whole value.
    name: 'ship-form-filled',
    async reach({ driver }) {
      for (const [id, text] of Object.entries(SHIP_TO)) await typeInto(driver, id, text);
    },
    actions: ['#createShipment'],
    inView: ['#createShipment', 'aside button'],
  },
  {
    name: 'settings-pharmacy',
    async reach({ driver }) {
      await header(driver, 'Settings');
      await byId(driver, 'settingsSave');
    },
    actions: ['#settingsSave'],
  },
  settingsSection('courier', '#courierKey'),
  settingsSection('location', '#location_company'),
  settingsSection('printing', '#printerSelect'),
  settingsSection('updates', '[data-app-updates]', ['[data-app-updates] button']),
  {
    name: 'settings-pharmacy-again',
    async reach({ driver }) {
      await clickId(driver, 'section-pharmacy');
      await byId(driver, 'pharmacySettings');
    },
    actions: ['#settingsSave'],
  },
  ...SYSTEMS.map(settingsPage),
  {
    // Prime RX saved with its folders; the board then opens on its orders.
    name: 'board-newOrders',
    async reach(walk) {
      const { driver } = walk;
      await choose(driver, 'softwareSelect', 'Prime RX');
      await typeInto(driver, 'primeImportPath', walk.folders.in);
      await typeInto(driver, 'primeExportPath', walk.folders.out);
      await choose(driver, 'defaultPriceLevel', 'Same Day');
      await clickId(driver, 'settingsSave');
      await waitForToast(driver, 'Settings Saved');
      walk.sql('INSERT INTO prime (order_id, delivery_location_contact_name, delivery_location_city, tracking_number, status) '
        + "VALUES ('PX2001', 'Lena Ortiz', 'Austin', 'TRK200001', 1), ('PX2002', 'Ravi Menon', 'Austin', 'TRK200002', 2), "
        + "('PX2003', 'Jo Park', 'Austin', '', -1)");
      await header(driver, 'Home');
      await byId(driver, 'tab-newOrders');
      await walk.dropOrders();
      await rowShown(driver, 'PX1001');
    },
    actions: ['tr[data-order="PX1001"] [data-action="create"]', 'tr[data-order="PX1001"] [data-action="cancel"]',
      'aside button'],
    inView: ['tr[data-order="PX1001"] [data-action="create"]', 'aside button'],
  },
  {
    name: 'board-editor',
    async reach({ driver }) {
      await clickFree(driver, await driver.findElement(By.css('tr[data-order="PX1001"] [data-action="edit"]')));
      await byId(driver, 'update-PX1001');
    },
    actions: ['#update-PX1001', '#close-PX1001'],
    async leave({ driver }) {
      await clickId(driver, 'close-PX1001');
    },
  },
  boardTab('inProgressOrders', ['tr[data-order="PX2001"] button']),
  boardTab('deliveredOrders', ['#syncOrders']),
  boardTab('canceledOrders', ['#clearCanceled']),
  {
    name: 'update-popover',
    async reach({ driver }) {
      const indicator = await waitFor('the update indicator', async () =>
        (await driver.findElements(By.css('header button[aria-label="Update available"]')))[0], { timeout: 30_000 });
      await clickFree(driver, indicator);
      await waitFor('the popover', async () => (await driver.findElements(By.css('[data-update-popover]'))).length > 0);
    },
    actions: ['[data-update-popover] button'],
    async leave({ driver }) {
      await driver.findElement(By.css('body')).sendKeys('\uE00C');
    },
  },
  {
    name: 'settings-updates-available',
    async reach({ driver }) {
      await header(driver, 'Settings');
      await clickId(driver, 'section-updates');
      await waitFor('the new update panel', async () => (await driver.findElements(By.css('[data-new-update]'))).length > 0);
    },
    actions: ['[data-new-update] button'],
  },
];

/**
 * Walks the screens in order, from the one named `from` to the one named `to` (the
 * first and the last by default); `check(screen)` runs on each as it is shown. Returns
 * the screens' names with each one's check result.
 */
export async function walkScreens(walk, check, { from = SCREENS[0].name, to = SCREENS.at(-1).name } = {}) {
  const first = SCREENS.findIndex((s) => s.name === from);
  const last = SCREENS.findIndex((s) => s.name === to);
  if (first < 0 || last < first) throw new Error(`no walk from ${from} to ${to}`);
  const results = [];
  for (const screen of SCREENS.slice(first, last + 1)) {
    await screen.reach(walk);
    results.push({ name: screen.name, result: await check(screen) });
    await screen.leave?.(walk);
  }
  return results;
}
