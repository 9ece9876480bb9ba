// A person at the keyboard, as the X server sees one: named keys and typed text as
// X key events into the app's window, at a person's pace, so that no burst of them
// looks like a scanner's.
import { focusAppWindow } from './scanner.mjs';
import { waitFor } from './wait.mjs';
import { xdotool } from './x11.mjs';

const PACE_MS = '120';

export const focusedId = (driver) => driver.executeScript('return document.activeElement?.id || document.activeElement?.tagName');

export function keyboardFor(driver, appPid) {
  const press = async (...keys) => {
    await focusAppWindow(driver, appPid);
    await xdotool('key', '--delay', PACE_MS, ...keys);
  };
  return {
    press,
    async type(text) {
      await focusAppWindow(driver, appPid);
      await xdotool('type', '--delay', PACE_MS, text);
    },
    /** Presses Tab until the element `matches` (a CSS selector) has the focus, as a person tabs to a control. */
    async tabTo(selector, { most = 40 } = {}) {
      for (let i = 0; i < most; i++) {
        if (await driver.executeScript('return document.activeElement?.matches(arguments[0]) === true', selector)) return;
        await press('Tab');
      }
      throw new Error(`${most} Tabs did not reach ${selector}; the focus is on ${await focusedId(driver)}`);
    },
    /** Waits for the element `id` to have the focus. */
    focusOn: (id) => waitFor(`the focus on ${id}`, async () => (await focusedId(driver)) === id),
  };
}
