// Driving the page's own controls from a test: the kit's select, text fields,
// check boxes, toasts, and a screenshot of what the user sees.
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { By, Key, until } from 'selenium-webdriver';

import { ARTIFACTS } from './app.mjs';
import { waitFor } from './wait.mjs';
import { xdotool } from './x11.mjs';

export const ELEMENT_TIMEOUT = 15_000;

export const byId = (driver, id) => driver.wait(until.elementLocated(By.id(id)), ELEMENT_TIMEOUT);

// A click where the user's pointer would land. The desktop's larger text zooms the
// page, and WebDriver's own clicks then miss by the zoom: there the X pointer clicks.
export async function press(driver, element) {
  const [zoom, x, y] = await driver.executeScript(
    `const e = arguments[0]; e.scrollIntoView({ block: 'nearest', inline: 'nearest' });
     const r = e.getBoundingClientRect();
     return [outerWidth / innerWidth, r.left + r.width / 2, r.top + r.height / 2];`, element);
  if (Math.abs(zoom - 1) < 0.01) return element.click();
  const origin = await driver.manage().window().getRect();
  return xdotool('mousemove', String(Math.round(origin.x + x * zoom)), String(Math.round(origin.y + y * zoom)), 'click', '1');
}

export async function typeInto(driver, id, text) {
  const field = await byId(driver, id);
  // Clear of any footer that stays in view, where WebDriver finds it in a zoomed page too.
  await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", field);
  await field.clear();
  await field.sendKeys(text);
  // The page binds to input events; a cleared field whose new text is typed fires them.
  await waitFor(`${id} to hold the typed text`, async () => (await valueOf(driver, id)) === text);
}

export const valueOf = (driver, id) => driver.executeScript('return document.getElementById(arguments[0]).value', id);

// Opens the select and picks the option with exactly this text.
export async function choose(driver, id, optionText) {
  await press(driver, await byId(driver, id));
  const option = await waitFor(`the option "${optionText}" of ${id}`, async () => {
    for (const o of await driver.findElements(By.css('[role="option"]'))) {
      if ((await o.getText()).trim() === optionText) return o;
    }
    return null;
  });
  await press(driver, option);
  await waitFor(`${id} to show "${optionText}"`, async () => (await (await byId(driver, id)).getText()).includes(optionText));
}

export async function optionsOf(driver, id) {
  await press(driver, await byId(driver, id));
  await driver.wait(until.elementLocated(By.css('[role="listbox"]')), ELEMENT_TIMEOUT);
  const texts = await driver.executeScript(
    "return [...document.querySelectorAll('[role=\"option\"]')].map((o) => o.textContent.trim())");
  await (await driver.findElement(By.css('body'))).sendKeys(Key.ESCAPE);
  await waitFor('the options to close', async () => (await driver.findElements(By.css('[role="listbox"]'))).length === 0);
  return texts;
}

const uncovered = (driver, element) => driver.executeScript(
  `const e = arguments[0]; e.scrollIntoView({ block: 'nearest', inline: 'nearest' });
   const r = e.getBoundingClientRect();
   const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
   return top !== null && (e === top || e.contains(top));`, element);

// A toast that slides over a button takes the click, as it would a user's:
// clicks wait, as a user does, until the button is the thing under the pointer.
// One that slides over between the look and the press makes WebDriver refuse the
// click without sending it, and the button is pressed again once it is uncovered.
export async function clickFree(driver, element) {
  await waitFor('the control to be uncovered and pressed', async () => {
    if (!(await uncovered(driver, element))) return false;
    try {
      await press(driver, element);
      return true;
    } catch (err) {
      if (err.name === 'ElementClickInterceptedError') return false;
      throw err;
    }
  }, { timeout: ELEMENT_TIMEOUT });
}

export const clickId = async (driver, id) => clickFree(driver, await byId(driver, id));

export const enabled = async (driver, id) => (await byId(driver, id)).isEnabled();

export const textOf = async (driver, css) =>
  driver.executeScript('const e = document.querySelector(arguments[0]); return e ? e.textContent.trim() : null', css);

/** The texts of the toasts on screen now. */
export const toasts = (driver) =>
  driver.executeScript("return [...document.querySelectorAll('[data-toast]')].map((t) => t.textContent.trim())");

/** Closes the toasts that stay until closed (errors), and waits for the others to go by themselves. */
export async function clearToasts(driver) {
  // A pointer resting on the toasts holds them open, and their timers with them.
  await driver.actions().move({ x: 1, y: 1 }).perform();
  await waitFor('the toasts to go', async () => {
    // Pressed in the page, not through WebDriver: in a stack of toasts the ones behind
    // lie under the front one, and a press the front one takes closes nothing.
    await driver.executeScript(
      "document.querySelectorAll('[data-toast] [data-close-button]').forEach((close) => close.click())");
    return (await toasts(driver)).length === 0;
  }, { timeout: 30_000 });
}

export async function waitForToast(driver, text) {
  return waitFor(`the toast "${text}"`, async () => (await toasts(driver)).some((t) => t.includes(text)), { timeout: ELEMENT_TIMEOUT });
}

// Resolves once the page's thread has run without a hitch for `quietMs`, as a
// user would wait for a screen to settle before using it. Timing-sensitive input
// (a scanner's burst) breaks on a stall of the start-up work.
export async function waitForQuietPage(driver, { quietMs = 300, hitchMs = 15, timeoutMs = 10_000 } = {}) {
  const settled = await driver.executeAsyncScript(
    `const [quietMs, hitchMs, timeoutMs, done] = arguments;
     const start = performance.now();
     let last = start;
     let quietSince = start;
     const tick = setInterval(() => {
       const now = performance.now();
       if (now - last > hitchMs) quietSince = now;
       last = now;
       if (now - quietSince >= quietMs || now - start >= timeoutMs) {
         clearInterval(tick);
         done(now - quietSince >= quietMs);
       }
     }, 5);`,
    quietMs, hitchMs, timeoutMs,
  );
  assert.ok(settled, `the page did not settle for ${quietMs} ms within ${timeoutMs} ms`);
}

export async function screenshot(driver, name, { settleMs = 300 } = {}) {
  // Let transitions and fonts settle; the screenshot is for a person's review.
  await driver.executeAsyncScript(
    'const [settleMs, done] = arguments; requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, settleMs)));',
    settleMs);
  await writeFile(join(ARTIFACTS, `${name}.png`), Buffer.from(await driver.takeScreenshot(), 'base64'));
}
