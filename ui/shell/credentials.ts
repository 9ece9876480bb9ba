// The desktop's credential store, one secret text per (service, user).
import { invoke } from './bridge'

/** The secret, or null when there is no such entry. */
export const getPassword = (service: string, user: string): Promise<string | null> =>
  invoke<string | null>('plugin:keyring|get_password', { service, user })

export const setPassword = (service: string, user: string, password: string): Promise<void> =>
  invoke<void>('plugin:keyring|set_password', { service, user, password })
