// The first-run container's code: loaded when a start finds no settings, never on an everyday start.
export const loadSetupScreen = () => import('./AppSetup.vue')
