import { createApp } from 'vue'
import { registerPlugins } from './adapters/register'
import App from './start/App.vue'
import { forwardConsoleToLog } from './shell/console-bridge'
import { globalErrorHandlers } from './shell/error-handlers'
import { installLinkOpener } from './shell/link-opener'
import { createAppRouter } from './shell/router'
import './style.css'

registerPlugins()
forwardConsoleToLog()
installLinkOpener()

createApp(App).use(createAppRouter()).use(globalErrorHandlers).mount('#app')
