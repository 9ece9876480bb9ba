import { createApp } from 'vue'
import App from './App.vue'
import { createAppRouter } from './router'
import { installLinkOpener } from './shell/link-opener'
import './style.css'

installLinkOpener()

const router = createAppRouter()
createApp(App).use(router).mount('#app')
