// The page-wide update state: checks 5 seconds after start and then hourly,
// downloads on request with progress, installs the package that was downloaded.
import { computed, reactive, readonly } from 'vue'
import { errorMessage } from '../error-message'
import { shellUpdater, type DownloadEvent, type UpdateHandle, type Updater } from '../updater'

export type UpdateStatus = 'idle' | 'checking' | 'available' | 'downloading' | 'ready' | 'error'

export interface UpdateCheckerState {
  status: UpdateStatus
  currentVersion: string
  newVersion: string
  downloadProgress: number
  downloadedBytes: number
  totalBytes: number
  error?: string
}

const FIRST_CHECK_DELAY = 5_000
const DEFAULT_INTERVAL = 3_600_000

export function createUpdateChecker(updater: Updater) {
  const state = reactive<UpdateCheckerState>({
    status: 'idle',
    currentVersion: '',
    newVersion: '',
    downloadProgress: 0,
    downloadedBytes: 0,
    totalBytes: 0,
  })
  let pendingUpdate: UpdateHandle | null = null
  // The handle whose package finished downloading: the only one install may use.
  let downloadedUpdate: UpdateHandle | null = null
  let downloadRunning = false
  let periodic: ReturnType<typeof setInterval> | null = null
  let firstCheck: ReturnType<typeof setTimeout> | null = null

  async function checkForUpdates(): Promise<boolean> {
    // A check now would replace the handle of the package being or already downloaded.
    if (downloadRunning || state.status === 'downloading' || state.status === 'ready') return false
    state.status = 'checking'
    try {
      const update = await updater.check()
      if (!update) {
        state.status = 'idle'
        return false
      }
      pendingUpdate = update
      state.currentVersion = update.currentVersion
      state.newVersion = update.version
      state.status = 'available'
      return true
    } catch (err) {
      console.error('Failed to check for updates:', err)
      state.error = errorMessage(err)
      state.status = 'error'
      return false
    }
  }

  function startPeriodicCheck(interval = DEFAULT_INTERVAL): void {
    if (periodic !== null) return
    periodic = setInterval(() => void checkForUpdates(), interval)
    firstCheck = setTimeout(() => {
      firstCheck = null
      void checkForUpdates()
    }, FIRST_CHECK_DELAY)
  }

  function stopPeriodicCheck(): void {
    if (periodic !== null) clearInterval(periodic)
    if (firstCheck !== null) clearTimeout(firstCheck)
    periodic = null
    firstCheck = null
  }

  function onDownloadEvent(event: DownloadEvent): void {
    switch (event.event) {
      case 'Started':
        // The numbers first, so the bar never shows an earlier download's percentage.
        state.totalBytes = event.data.contentLength ?? 0
        state.downloadedBytes = 0
        state.downloadProgress = 0
        state.status = 'downloading'
        break
      case 'Progress':
        state.downloadedBytes += event.data.chunkLength
        // Without an announced size there is no percentage; the view shows the bytes instead.
        state.downloadProgress =
          state.totalBytes > 0 ? Math.min(100, (state.downloadedBytes / state.totalBytes) * 100) : 0
        break
      case 'Finished':
        state.status = 'ready'
        break
    }
  }

  async function downloadUpdate(): Promise<void> {
    const update = pendingUpdate
    if (!update || downloadRunning || state.status === 'downloading' || state.status === 'ready') return
    downloadRunning = true
    try {
      await update.download((event) => {
        if (event.event === 'Finished') downloadedUpdate = update
        onDownloadEvent(event)
      })
      downloadedUpdate = update
      state.status = 'ready'
    } catch (err) {
      console.error('Failed to download the update:', err)
      state.error = errorMessage(err)
      state.status = 'error'
    } finally {
      downloadRunning = false
    }
  }

  async function install(): Promise<void> {
    if (state.status !== 'ready' || !downloadedUpdate) return
    await downloadedUpdate.install()
  }

  const status = computed(() => state.status)
  return {
    state: readonly(state),
    checkForUpdates,
    startPeriodicCheck,
    stopPeriodicCheck,
    downloadUpdate,
    install,
    isUpdateAvailable: computed(() => status.value === 'available'),
    checkingForUpdates: computed(() => status.value === 'checking'),
    isDownloading: computed(() => status.value === 'downloading'),
    readyToInstall: computed(() => status.value === 'ready'),
    hasError: computed(() => status.value === 'error'),
    showIndicator: computed(() => !['idle', 'checking'].includes(status.value)),
    sizeKnown: computed(() => state.totalBytes > 0),
  }
}

export type UpdateChecker = ReturnType<typeof createUpdateChecker>

let pageWide: UpdateChecker | null = null

/** The one update state of the page, shared by every caller. */
export function useUpdateChecker(): UpdateChecker {
  return (pageWide ??= createUpdateChecker(shellUpdater))
}

/** Test hook: the next useUpdateChecker builds a fresh state over this updater. */
export function resetUpdateChecker(updater?: Updater): void {
  pageWide?.stopPeriodicCheck()
  pageWide = updater ? createUpdateChecker(updater) : null
}

/** "1.5 MB" and the like, for a download of unknown size. */
export function formatBytes(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} kB`
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`
}
