import { fileURLToPath } from 'node:url'
import { defineConfig } from 'vitest/config'
import vue from '@vitejs/plugin-vue'
import tailwindcss from '@tailwindcss/vite'

// Sources live directly under ui/ (ui/shell, ui/home, ...), so ui/ itself is the root.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  // The native side serves dist/ at app://main/, so asset URLs stay absolute from "/".
  base: '/',
  plugins: [vue(), tailwindcss()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
  },
  test: {
    environment: 'happy-dom',
    include: ['**/*.test.ts'],
    exclude: ['node_modules/**', 'dist/**'],
    // A screen test mounts whole views: on a machine busy with builds one can take
    // several seconds where it takes a fraction of one quiet.
    testTimeout: 30_000,
  },
})
