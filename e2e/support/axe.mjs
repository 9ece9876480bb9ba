// axe-core run in the page on the screen shown now, however it was reached: its
// serious and critical findings, less those the allow-list below accepts.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';

import { waitFor } from './wait.mjs';

const AXE_SOURCE = await readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// Colours the screens keep whatever their contrast, each with why.
export const KEPT_COLOURS = [
  {
    rule: 'color-contrast',
    selector: 'ol[aria-label="Setup steps"] li > span',
    foreground: '#fb2c36',
    reason: "The wizard's current step title is drawn in the wizard's own red, which the setup screens' look lays down.",
  },
  {
    rule: 'color-contrast',
    selector: '#pharmacySettings p.bg-teal-600',
    foreground: '#ffffff',
    reason: "The Custom QR page's instruction box is white on the page's own teal.",
  },
  {
    rule: 'color-contrast',
    selector: '[data-new-update] > button',
    foreground: '#ffffff',
    reason: "The New Update Available panel's button is white on the panel's own green.",
  },
];

const kept = (rule, node) => KEPT_COLOURS.some((entry) =>
  entry.rule === rule && node.matches && node.foreground === entry.foreground);

// In the page: axe's run, each finding's node with whether the allow-list selector
// matches it and the colour axe measured.
const RUN = `
  const [selectors, done] = arguments;
  window.axe.run(document, { resultTypes: ['violations'] }).then((results) => done(results.violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => ({
      rule: v.id,
      nodes: v.nodes.map((n) => {
        const element = document.querySelector(n.target[0]);
        return {
          target: n.target.join(' '),
          summary: n.failureSummary,
          matches: selectors.some((s) => element?.matches(s)),
          foreground: n.any?.[0]?.data?.fgColor,
        };
      }),
    }))), (error) => done({ error: String(error) }));`;

// A toast or tab part way through its fade has colours no one reads; a spinner turns
// for ever. Still across two frames, as one fade can follow another.
const SETTLED = `
  const done = arguments[0];
  const still = () => document.getAnimations()
    .filter((a) => a.playState === 'running' && a.effect?.getTiming().iterations !== Infinity).length === 0;
  const first = still();
  requestAnimationFrame(() => requestAnimationFrame(() => done(first && still())));`;

/** The serious and critical findings on the current screen that the allow-list does not accept. */
export async function axeFindings(driver) {
  await waitFor('the screen to stop moving', () => driver.executeAsyncScript(SETTLED));
  // Injected as the script's own text: the page's policy allows no eval.
  if (!(await driver.executeScript('return Boolean(window.axe)'))) await driver.executeScript(`${AXE_SOURCE}\nreturn true;`);
  const found = await driver.executeAsyncScript(RUN, KEPT_COLOURS.map((e) => e.selector));
  if (found.error) throw new Error(`axe-core failed: ${found.error}`);
  return found
    .map((v) => ({ rule: v.rule, nodes: v.nodes.filter((n) => !kept(v.rule, n)) }))
    .filter((v) => v.nodes.length > 0);
}

export async function assertAccessible(driver, screen) {
  const findings = await axeFindings(driver);
  assert.deepEqual(findings, [], `${screen}: ${JSON.stringify(findings, null, 1)}`);
}
