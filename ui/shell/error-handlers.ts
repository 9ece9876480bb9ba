// Reports what nobody caught to the log (through the console bridge); the
// window keeps its own handling.
import type { App, Plugin } from 'vue'

export const globalErrorHandlers: Plugin = {
  install(app: App) {
    window.addEventListener('error', (event: ErrorEvent) => {
      console.error('Unhandled window error:', event.error ?? event.message)
    })
    window.addEventListener('unhandledrejection', (event: PromiseRejectionEvent) => {
      console.error('Unhandled promise rejection:', event.reason)
    })
    app.config.errorHandler = (err, _instance, info) => {
      console.error(`Vue error in ${info}:`, err)
    }
  },
}
