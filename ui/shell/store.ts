// The shell's key-value store: one JSON object per file in the application-data
// folder. set changes memory only; save writes the whole object.
import { invoke } from './bridge'

export type StoreOptions = { autoSave: boolean; defaults: Record<string, unknown> }

export type Store = {
  get<T>(key: string): Promise<T | undefined>
  set(key: string, value: unknown): Promise<void>
  save(): Promise<void>
}

export async function loadStore(path: string, options: StoreOptions): Promise<Store> {
  const rid = await invoke<number>('plugin:store|load', { path, options })
  return {
    async get<T>(key: string) {
      const [value, exists] = await invoke<[T, boolean]>('plugin:store|get', { rid, key })
      return exists ? value : undefined
    },
    set: (key, value) => invoke<void>('plugin:store|set', { rid, key, value }),
    save: () => invoke<void>('plugin:store|save', { rid }),
  }
}
