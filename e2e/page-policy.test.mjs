// What page script may reach from the real window: its own scheme, and the network
// only through the shell's HTTP service; the web view itself opens no connection,
// not even one the content security policy does not govern (preconnect, DNS prefetch).
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { createServer as createTcpServer } from 'node:net';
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

  // Loopback hosts outside the page, by address, over TLS and by host name; each counts
  // the TCP connections it is offered.
  const listeners = [
    { scheme: 'http', host: '127.0.0.1', name: '127.0.0.1' },
    { scheme: 'https', host: '127.0.0.2', name: '127.0.0.2' },
    { scheme: 'http', host: '127.0.0.1', name: 'localhost' },
  ];

  before(async () => {
    for (const listener of listeners) {
      listener.connections = 0;
      listener.server = createTcpServer((socket) => {
        listener.connections += 1;
        socket.destroy();
      });
      await new Promise((resolve) => listener.server.listen(0, listener.host, resolve));
      listener.url = `${listener.scheme}://${listener.name}:${listener.server.address().port}`;
    }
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
    for (const listener of listeners) listener.server?.close();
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

  test('page script makes the web view connect to no host outside the page, by any road', async () => {
    const urls = listeners.map((listener) => listener.url);
    // Resource hints, loads the policy governs, and a click on a link the view refuses
    // to follow (WebKit preconnects to its host while the view decides).
    await session.driver.executeScript(
      `const [urls] = arguments;
       const link = (rel, href, more = {}) => {
         const element = Object.assign(document.createElement('link'), { rel, href }, more);
         document.head.appendChild(element);
       };
       const attempt = (road) => { try { road(); } catch {} };
       for (const url of urls) {
         link('preconnect', url);
         link('preconnect', url + '/anonymous', { crossOrigin: 'anonymous' });
         link('dns-prefetch', url);
         link('prefetch', url + '/prefetch');
         link('preload', url + '/preload.png', { as: 'image' });
         link('modulepreload', url + '/module.js');
         link('icon', url + '/favicon.ico');
         link('stylesheet', url + '/style.css');
         new Image().src = url + '/image.png';
         fetch(url + '/fetch').catch(() => {});
         fetch(url + '/no-cors', { mode: 'no-cors' }).catch(() => {});
         attempt(() => navigator.sendBeacon(url + '/beacon', 'x'));
         attempt(() => new WebSocket(url.replace(/^http/, 'ws') + '/socket'));
         const anchor = Object.assign(document.createElement('a'), { href: url + '/away', ping: url + '/ping' });
         document.body.appendChild(anchor);
         anchor.click();
         anchor.remove();
       }`,
      urls,
    );
    await new Promise((resolve) => setTimeout(resolve, 5_000));
    assert.deepEqual(
      listeners.map(({ url, connections }) => ({ url, connections })),
      urls.map((url) => ({ url, connections: 0 })),
    );
  });
});
