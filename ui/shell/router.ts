import { createMemoryHistory, createRouter, type Router } from 'vue-router'
import HomeView from '../home/HomeView.vue'
import SettingsView from '../settings/SettingsView.vue'

// Memory history: the window's address is never read or changed, and every page load starts at "/".
export function createAppRouter(): Router {
  return createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/', component: HomeView },
      { path: '/settings', component: SettingsView },
    ],
  })
}
