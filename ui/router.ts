import { createMemoryHistory, createRouter, type Router } from 'vue-router'
import HomeView from './home/HomeView.vue'

// Memory history: the page is served from app://main/ and never shows a URL bar.
export function createAppRouter(): Router {
  return createRouter({
    history: createMemoryHistory(),
    routes: [{ path: '/', component: HomeView }],
  })
}
