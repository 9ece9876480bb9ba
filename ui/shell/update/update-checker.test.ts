import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { watch } from 'vue'
import { createUpdateChecker, formatBytes } from './update-checker'
import { scriptedHandle, scriptedUpdater, sized } from './testing'

// Every percentage shown while downloading, in order.
function progressSeen(checker: ReturnType<typeof createUpdateChecker>): number[] {
  const seen: number[] = []
  watch(
    () => [checker.state.status, checker.state.downloadProgress] as const,
    ([status, progress]) => void (status === 'downloading' && seen.push(progress)),
    { flush: 'sync' },
  )
  return seen
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
})

describe('checkForUpdates', () => {
  it.each([
    ['an update offered', scriptedHandle('1.0.8'), true, 'available', undefined],
    ['no update', null, false, 'idle', undefined],
    [
      'an unreachable source',
      new Error('Could not reach the update server: timeout'),
      false,
      'error',
      'Could not reach the update server: timeout',
    ],
  ] as const)('%s', async (_, answer, found, status, error) => {
    const checker = createUpdateChecker(scriptedUpdater([answer]))
    const pending = checker.checkForUpdates()
    expect(checker.state.status).toBe('checking')
    expect(checker.checkingForUpdates.value).toBe(true)
    expect(await pending).toBe(found)
    expect(checker.state.status).toBe(status)
    expect(checker.state.error).toBe(error)
    expect(checker.showIndicator.value).toBe(status !== 'idle')
    if (found) expect([checker.state.currentVersion, checker.state.newVersion]).toEqual(['1.0.7', '1.0.8'])
  })

  it('logs a failed check at Error and a later check leaves the error', async () => {
    // A rejection with a plain text, as the native side sends it.
    const updater = scriptedUpdater([])
    updater.check = () => Promise.reject('the manifest is invalid')
    const failing = createUpdateChecker(updater)
    await failing.checkForUpdates()
    expect(failing.state).toMatchObject({ status: 'error', error: 'the manifest is invalid' })
    expect(console.error).toHaveBeenCalledWith('Failed to check for updates:', 'the manifest is invalid')

    updater.check = async () => null
    await failing.checkForUpdates()
    expect(failing.state.status).toBe('idle')
  })

  it.each(['downloading', 'ready'])('does not check while %s and installs the downloaded handle', async (phase) => {
    let release!: () => void
    const first = scriptedHandle('1.0.8', { events: sized(10, [10]) })
    const original = first.download
    first.download = (onEvent) =>
      phase === 'downloading'
        ? new Promise<void>((resolve) => {
            onEvent({ event: 'Started', data: { contentLength: 10 } })
            release = () => void original(onEvent).then(resolve)
          })
        : original(onEvent)
    const second = scriptedHandle('1.0.9')
    const updater = scriptedUpdater([first, second])
    const checker = createUpdateChecker(updater)
    await checker.checkForUpdates()
    const download = checker.downloadUpdate()
    if (phase === 'ready') await download
    else await Promise.resolve()
    expect(checker.state.status).toBe(phase)

    expect(await checker.checkForUpdates()).toBe(false)
    expect(updater.checks).toBe(1)
    if (phase === 'downloading') {
      release()
      await download
    }
    await checker.install()
    expect([first.installs, second.installs]).toEqual([1, 0])
  })
})

describe('downloadUpdate', () => {
  it('follows the events: percentage of the announced size, then ready', async () => {
    const handle = scriptedHandle('1.0.8', { events: sized(200, [50, 100, 50]) })
    const checker = createUpdateChecker(scriptedUpdater([handle]))
    await checker.checkForUpdates()
    const seen = progressSeen(checker)
    await checker.downloadUpdate()
    expect(seen).toEqual([0, 25, 75, 100])
    expect(checker.state).toMatchObject({ status: 'ready', downloadedBytes: 200, totalBytes: 200 })
    expect(checker.sizeKnown.value).toBe(true)
  })

  it('without an announced size keeps the percentage at 0 and counts the bytes', async () => {
    const events = [
      { event: 'Started', data: {} },
      { event: 'Progress', data: { chunkLength: 700 } },
    ] as const
    const handle = scriptedHandle('1.0.8', { events: [...events] })
    let release!: () => void
    const replay = handle.download
    handle.download = (onEvent) => replay(onEvent).then(() => new Promise<void>((r) => (release = r)))
    const checker = createUpdateChecker(scriptedUpdater([handle]))
    await checker.checkForUpdates()
    const done = checker.downloadUpdate()
    await vi.waitFor(() => expect(checker.state.downloadedBytes).toBe(700))
    expect(checker.state).toMatchObject({ status: 'downloading', totalBytes: 0, downloadProgress: 0 })
    expect(Number.isFinite(checker.state.downloadProgress)).toBe(true)
    expect(checker.sizeKnown.value).toBe(false)
    release()
    await done
  })

  it('a failure keeps its message; a new check and download start again from 0', async () => {
    const broken = scriptedHandle('1.0.8', {
      events: [
        { event: 'Started', data: { contentLength: 100 } },
        { event: 'Progress', data: { chunkLength: 60 } },
      ],
      failWith: 'The downloaded update was refused and deleted: the signature does not match the package.',
    })
    const retry = scriptedHandle('1.0.8', { events: sized(100, [10]) })
    const checker = createUpdateChecker(scriptedUpdater([broken, retry]))
    await checker.checkForUpdates()
    await checker.downloadUpdate()
    expect(checker.state).toMatchObject({
      status: 'error',
      error: 'The downloaded update was refused and deleted: the signature does not match the package.',
    })
    await checker.install()
    expect(broken.installs).toBe(0)

    await checker.checkForUpdates()
    const seen = progressSeen(checker)
    await checker.downloadUpdate()
    expect(seen).toEqual([0, 10])
    expect(checker.state.status).toBe('ready')
  })

  it('does nothing without an update, and install does nothing before ready', async () => {
    const handle = scriptedHandle('1.0.8', { events: sized(1, [1]) })
    const checker = createUpdateChecker(scriptedUpdater([handle]))
    await checker.downloadUpdate()
    await checker.install()
    await checker.checkForUpdates()
    await checker.install()
    expect([handle.downloads, handle.installs]).toEqual([0, 0])
  })
})

describe('startPeriodicCheck', () => {
  it('checks after 5 s and then every interval, once however often it is started, until stopped', async () => {
    vi.useFakeTimers()
    const updater = scriptedUpdater([null])
    const checker = createUpdateChecker(updater)
    checker.startPeriodicCheck(60_000)
    checker.startPeriodicCheck(60_000)
    await vi.advanceTimersByTimeAsync(4_999)
    expect(updater.checks).toBe(0)
    await vi.advanceTimersByTimeAsync(1)
    expect(updater.checks).toBe(1)
    await vi.advanceTimersByTimeAsync(120_000)
    expect(updater.checks).toBe(3)
    checker.stopPeriodicCheck()
    await vi.advanceTimersByTimeAsync(600_000)
    expect(updater.checks).toBe(3)
  })

  it('a stop before the first 5 s cancels that check too; the default interval is an hour', async () => {
    vi.useFakeTimers()
    const updater = scriptedUpdater([null])
    const checker = createUpdateChecker(updater)
    checker.startPeriodicCheck()
    checker.stopPeriodicCheck()
    await vi.advanceTimersByTimeAsync(10_000)
    expect(updater.checks).toBe(0)
    checker.startPeriodicCheck()
    await vi.advanceTimersByTimeAsync(3_600_000)
    expect(updater.checks).toBe(2)
    checker.stopPeriodicCheck()
  })
})

it.each([
  [512, '512 B'],
  [2048, '2.0 kB'],
  [5 * 1024 * 1024 + 300_000, '5.3 MB'],
])('formatBytes(%i) is %s', (bytes, text) => {
  expect(formatBytes(bytes)).toBe(text)
})
