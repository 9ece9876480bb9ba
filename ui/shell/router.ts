import { createMemoryHistory, createRouter, type Router } from 'vue-router'
import SettingsView from '../settings/SettingsView.vue'
import MainApp from '../shipping/MainApp.vue'

// Memory history: the window's address is never read or changed, and every page load starts at "/".
export function createAppRouter(): Router {
  return createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/', component: MainApp },
      { path: '/settings', component: SettingsView },
    ],
  })
}
