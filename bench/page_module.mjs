// Runs a TypeScript module of the page's through the page's own build settings, so its
// asset imports (fonts as `?url`) resolve as they do in the window:
// node bench/page_module.mjs FILE [ARGS...]
import { fileURLToPath } from 'node:url';
import { resolve } from 'node:path';

const ui = fileURLToPath(new URL('../ui/', import.meta.url));
const { createServer } = await import(resolve(ui, 'node_modules/vite/dist/node/index.js'));
const [file, ...rest] = process.argv.slice(2);
process.argv = [process.argv[0], resolve(file), ...rest];
const server = await createServer({
  configFile: resolve(ui, 'vite.config.ts'),
  server: { middlewareMode: true, hmr: false },
  appType: 'custom',
  logLevel: 'error',
});
try {
  await server.ssrLoadModule(process.argv[1]);
} finally {
  await server.close();
}
