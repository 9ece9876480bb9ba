// What page script may reach from the real window: its own scheme, and the network
// only through the shell's HTTP service.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { By, until } from 'selenium-webdriver';

import { makeAppHome } from './support/app.mjs';
import { startSession } from './support/driver.mjs';
import { screenshot } from './support/page.mjs';

const ELEMENT_TIMEOUT = 15_000;

describe('the page under its content security policy', () => {
  let home;
  let session;
  let server;
  const heard = [];

  before(async () => {
    server = createServer((request, response) => {
      heard.push(request.url);
      response.setHeader('Access-Control-Allow-Origin', '*');
      response.end('reached');
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    home = await makeAppHome();
    session = await startSession(home, { logName: 'webdriver-page-policy.log' });
  });

  after(async () => {
    await session?.stop();
    await home?.remove();
    server?.close();
  });

  test('the embedded page still runs and draws its images', async () => {
    const { driver } = session;
    const logo = await driver.wait(until.elementLocated(By.css('header img')), ELEMENT_TIMEOUT);
    await driver.wait(async () => (await logo.getAttribute('naturalWidth')) !== '0', ELEMENT_TIMEOUT);
    // A header in the page is not yet a header on the screen: the shot waits for its frame.
    await screenshot(driver, 'page-policy');
  });

  test('page script reaches no host directly, by fetch, image or script', async () => {
    const base = `http://127.0.0.1:${server.address().port}`;
    const outcome = await session.driver.executeAsyncScript(
      `const [base, done] = arguments;
       const settle = (p) => p.then(() => 'loaded', () => 'refused');
       const load = (element, attribute, url) => settle(new Promise((resolve, reject) => {
         element.onload = resolve;
         element.onerror = reject;
         element[attribute] = url;
         if (element.tagName === 'SCRIPT') document.head.appendChild(element);
       }));
       const inline = document.createElement('script');
       inline.textContent = 'window.__inlineRan = true';
       document.head.appendChild(inline);
       Promise.all([
         settle(fetch(base + '/fetch')),
         settle(fetch(base + '/no-cors', { mode: 'no-cors' })),
         load(new Image(), 'src', base + '/image.png'),
         load(document.createElement('script'), 'src', base + '/script.js'),
         settle(fetch('/images/logo_white.png')),
       ]).then((results) => done({ results, inlineRan: window.__inlineRan === true }));`,
      base,
    );
    assert.deepEqual(outcome, {
      results: ['refused', 'refused', 'refused', 'refused', 'loaded'],
      inlineRan: false,
    });
    assert.deepEqual(heard, [], 'the loopback host was reached');
  });
});
