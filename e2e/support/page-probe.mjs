// Builds the page's data layer (page-probe-entry.ts) with the page's own bundler and
// loads it into the app's window as window.__vePageProbe.
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const ui = join(here, '../../ui');
let bundle;

async function build() {
  const { build: viteBuild } = await import(pathToFileURL(join(ui, 'node_modules/vite/dist/node/index.js')).href);
  const output = await viteBuild({
    configFile: false,
    root: ui,
    logLevel: 'silent',
    define: { 'process.env.NODE_ENV': '"production"' },
    build: {
      write: false,
      minify: false,
      lib: { entry: join(here, 'page-probe-entry.ts'), formats: ['iife'], name: 'vePageProbe', fileName: 'probe' },
    },
  });
  return (Array.isArray(output) ? output[0] : output).output[0].code;
}

// The bridge module fixes window.__veEmit for good; the app's copy already did.
const guarded = (code) => `
  const define = Object.defineProperty;
  Object.defineProperty = (o, k, d) => (o === window && k === '__veEmit' ? o : define(o, k, d));
  try { ${code} } finally { Object.defineProperty = define; }`;

export async function installPageProbe(driver) {
  bundle ??= await build();
  await driver.executeScript(guarded(bundle));
}

/** Runs an async function body in the window with `probe` bound, and returns its value. */
export function inPage(driver, body, ...args) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const probe = window.__vePageProbe;
     (async (...args) => { ${body} })(...Array.prototype.slice.call(arguments, 0, -1))
       .then((value) => done({ value }), (e) => done({ error: String(e?.stack ?? e) }));`,
    ...args,
  ).then((r) => (r.error ? Promise.reject(new Error(r.error)) : r.value));
}
