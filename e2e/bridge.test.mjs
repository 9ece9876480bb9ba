// The page's calls into the native side, made from the real window.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { makeAppHome } from './support/app.mjs';
import { POST_TO_BRIDGE, bridgeCall, startSession } from './support/driver.mjs';

describe('command bridge from the real window', () => {
  let home;
  let session;

  before(async () => {
    home = await makeAppHome();
    session = await startSession(home, { logName: 'webdriver-bridge.log' });
  });

  after(async () => {
    await session?.stop();
    await home?.remove();
  });

  const call = (cmd, args) => bridgeCall(session.driver, cmd, args);

  test('own commands answer by their exact name only', async () => {
    assert.deepEqual(await call('is_dev_mode'), { ok: true, value: false });
    assert.deepEqual(await call('IS_DEV_MODE'), { ok: false, error: 'Command IS_DEV_MODE not found' });
  });

  test('a call whose args are not JSON text is refused before it runs', async () => {
    const post = (message) => session.driver.executeAsyncScript(
      `const [message, done] = arguments;
       ${POST_TO_BRIDGE}
       postToBridge(message).then((text) => done(JSON.parse(text)));`, message);
    assert.deepEqual(await post({ cmd: 'is_dev_mode', args: {} }), {
      ok: false,
      error: "a call's args must be its arguments as JSON text",
    });
    assert.deepEqual(await post({ cmd: 'is_dev_mode', args: '{"oops"' }), {
      ok: false,
      error: 'invalid args for command `is_dev_mode`: the arguments are not JSON',
    });
    assert.deepEqual(await post({ cmd: 'is_dev_mode' }), { ok: true, value: false });
  });

  test('shell services outside the access list are refused', async () => {
    assert.deepEqual(await call('plugin:dialog|open', {}), {
      ok: false,
      error: 'Command plugin:dialog|open not allowed by ACL',
    });
  });

  test('an http fetch outside the scope is refused before anything is sent', async () => {
    const url = 'https://example.com/api/Orders';
    assert.deepEqual(await call('plugin:http|fetch', { clientConfig: { method: 'GET', url, headers: [], data: null } }), {
      ok: false,
      error: `url not allowed on the configured scope: ${url}`,
    });
  });

  test('the page sees the migrated local database', async () => {
    const db = 'sqlite:verudoraz-evoruduz.db';
    const loaded = await call('plugin:sql|load', { db });
    assert.equal(loaded.ok, true, JSON.stringify(loaded));
    const rows = await call('plugin:sql|select', {
      db,
      query: "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE '\\_%' ESCAPE '\\' ORDER BY name",
      values: [],
    });
    assert.equal(rows.ok, true, JSON.stringify(rows));
    assert.deepEqual(
      rows.value.map((r) => r.name).filter((n) => n !== 'sqlite_sequence'),
      ['computer', 'courier_attempts', 'prime', 'prime_exports', 'shipments'],
    );
  });

  test('content from another origin never runs in a frame of the window', async () => {
    const heard = await session.driver.executeAsyncScript(`
      const done = arguments[0];
      let heard = [];
      window.addEventListener('message', (e) => heard.push(String(e.data)));
      const frame = document.createElement('iframe');
      frame.src = 'data:text/html,<script>parent.postMessage("ran", "*")</script>';
      document.body.appendChild(frame);
      setTimeout(() => { frame.remove(); done(heard); }, 2000);
    `);
    assert.deepEqual(heard, []);
  });

  test('replies keep the key order the native side wrote, here a row of 20 columns', async () => {
    const columns = Array.from({ length: 20 }, (_, i) => `c${String((i * 7) % 20).padStart(2, '0')}_${i}`);
    const query = `SELECT ${columns.map((c, i) => `${i} AS ${c}`).join(', ')}`;
    const orders = await session.driver.executeAsyncScript(
      `const [query, done] = arguments;
       ${POST_TO_BRIDGE}
       const post = (cmd, args) => postToBridge({ cmd, args: JSON.stringify(args) });
       const db = 'sqlite:verudoraz-evoruduz.db';
       (async () => {
         await post('plugin:sql|load', { db });
         const orders = [];
         for (let i = 0; i < 5; i++) {
           const reply = await post('plugin:sql|select', { db, query, values: [] });
           const parsed = typeof reply === 'string' ? JSON.parse(reply) : reply;
           orders.push([Object.keys(parsed), Object.keys(parsed.value[0])]);
         }
         return orders;
       })().then(done, (e) => done(String(e)));`,
      query,
    );
    assert.ok(Array.isArray(orders), String(orders));
    for (const order of orders) assert.deepEqual(order, [['ok', 'value'], columns]);
  });

  // A busy day's worth of board lists: each answer some tens of kilobytes, four at a
  // time as the board asks for its lists. Answered as JavaScript values, a few hundred
  // of these corrupted the native side's heap and the app aborted.
  test('hundreds of answers of tens of kilobytes leave the app answering, each answer whole', async () => {
    const rows = 300;
    const query = `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${rows})
      SELECT i, printf('%0120d', i) AS pad FROM n`;
    const result = await session.driver.executeAsyncScript(
      `const [query, rows, done] = arguments;
       ${POST_TO_BRIDGE}
       const db = 'sqlite:verudoraz-evoruduz.db';
       const select = () => postToBridge({ cmd: 'plugin:sql|select', args: JSON.stringify({ db, query, values: [] }) });
       (async () => {
         let answers = 0, bytes = 0;
         for (let round = 0; round < 200; round++) {
           for (const text of await Promise.all([select(), select(), select(), select()])) {
             const reply = JSON.parse(text);
             if (!reply.ok || reply.value.length !== rows || reply.value[rows - 1].i !== rows) return 'a short or failed answer: ' + text.slice(0, 200);
             answers++;
             bytes += text.length;
           }
         }
         return { answers, kilobytes: Math.round(bytes / answers / 1024) };
       })().then(done, (e) => done(String(e)));`,
      query,
      rows,
    );
    assert.equal(result.answers, 800, JSON.stringify(result));
    assert.ok(result.kilobytes >= 40, JSON.stringify(result));
    assert.deepEqual(await call('is_dev_mode'), { ok: true, value: false });
  });
});
