// Page modules under test, bundled from ui/ and run in the real window: inside a frame
// of the app's own page, so they reach the real backend through the real bridge while
// the page's own copies of the same modules stay untouched.
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { By, until } from 'selenium-webdriver';

const UI = fileURLToPath(new URL('../../ui/', import.meta.url));
const FRAME_ID = 'page-modules-under-test';

// One script defining `window.pageModules` with every export of the named ui/ files.
async function bundle(files) {
  const { build } = await import(pathToFileURL(join(UI, 'node_modules/vite/dist/node/index.js')).href);
  const dir = await mkdtemp(join(tmpdir(), 've-page-modules-'));
  try {
    const entry = join(dir, 'entry.ts');
    await writeFile(entry, files.map((f) => `export * from ${JSON.stringify(join(UI, f))};\n`).join(''));
    const built = await build({
      root: UI,
      configFile: false,
      logLevel: 'warn',
      // Library builds leave this in; the page's own build replaces it.
      define: { 'process.env.NODE_ENV': JSON.stringify('production') },
      build: { write: false, minify: false, lib: { entry, formats: ['iife'], name: 'pageModules' } },
    });
    const output = (Array.isArray(built) ? built[0] : built).output[0];
    return `${output.code}\nwindow.pageModules = pageModules;`;
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

// Loads the modules into a hidden frame of the page, logging through the page's console,
// and leaves the driver in that frame.
export async function loadPageModules(driver, files) {
  const code = await bundle(files);
  await driver.wait(until.elementLocated(By.css('body')), 15_000);
  await driver.executeScript(`
    const frame = document.createElement('iframe');
    frame.id = arguments[0];
    frame.style.display = 'none';
    document.body.appendChild(frame);`, FRAME_ID);
  await driver.switchTo().frame(await driver.findElement(By.id(FRAME_ID)));
  // The page's console forwards to the app's log; the modules' lines belong there too.
  await driver.executeScript('window.console = window.parent.console;');
  await driver.executeScript(code);
}

// Runs `body` (a function's source taking (modules, ...args)) in the frame and returns
// what its promise resolves with, or {thrown: text}.
export function inPage(driver, body, ...args) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const args = [...arguments].slice(0, -1);
     Promise.resolve()
       .then(() => (${body})(window.pageModules, ...args))
       .then(done, (e) => done({ thrown: String(e && e.message || e) }));`,
    ...args,
  );
}
