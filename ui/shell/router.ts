import { createMemoryHistory, createRouter, type Router } from 'vue-router'
import { afterNextFrame } from './next-frame'

// Memory history: the window's address is never read or changed, and every page load starts at "/".
// Each screen is a chunk of its own, loaded when first shown, so start-up parses only the first one;
// the home screen's is read after the first frame, so the first frame does not wait for it.
export function createAppRouter(): Router {
  return createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/', component: () => afterNextFrame().then(() => import('../shipping/MainApp.vue')) },
      { path: '/settings', component: () => import('../settings/SettingsView.vue') },
    ],
  })
}
