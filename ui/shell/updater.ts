// The shell's updater: check for a newer version, download it with progress
// events, install it (which ends the application).
import { invoke, listen } from './bridge'

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' }

export interface UpdateHandle {
  readonly currentVersion: string
  readonly version: string
  download(onEvent: (event: DownloadEvent) => void): Promise<void>
  install(): Promise<void>
}

export interface Updater {
  check(): Promise<UpdateHandle | null>
}

type Offer = { rid: number; currentVersion: string; version: string }

let downloads = 0

function handleOf(offer: Offer): UpdateHandle {
  return {
    currentVersion: offer.currentVersion,
    version: offer.version,
    async download(onEvent) {
      // A channel of its own per download, so events of an earlier one cannot mix in.
      const channel = `updater:download:${offer.rid}:${++downloads}`
      const unlisten = await listen<DownloadEvent>(channel, onEvent)
      try {
        await invoke<null>('plugin:updater|download', { rid: offer.rid, channel })
      } finally {
        unlisten()
      }
    },
    async install() {
      await invoke<null>('plugin:updater|install', { rid: offer.rid })
    },
  }
}

export const shellUpdater: Updater = {
  async check() {
    const offer = await invoke<Offer | null>('plugin:updater|check')
    return offer ? handleOf(offer) : null
  },
}
