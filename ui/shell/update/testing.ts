// A scripted updater for tests: each check answers with the next entry, each
// download replays its events and then succeeds or fails as told.
import type { DownloadEvent, UpdateHandle, Updater } from '../updater'

export type ScriptedHandle = UpdateHandle & { downloads: number; installs: number }

export function scriptedHandle(
  version: string,
  {
    events = [],
    failWith,
    currentVersion = '1.0.7',
  }: { events?: DownloadEvent[]; failWith?: unknown; currentVersion?: string } = {},
): ScriptedHandle {
  const handle: ScriptedHandle = {
    currentVersion,
    version,
    downloads: 0,
    installs: 0,
    async download(onEvent) {
      handle.downloads++
      for (const event of events) {
        await Promise.resolve()
        onEvent(event)
      }
      if (failWith !== undefined) throw failWith
    },
    async install() {
      handle.installs++
    },
  }
  return handle
}

export function scriptedUpdater(answers: Array<ScriptedHandle | null | Error | (() => Promise<never>)>) {
  let next = 0
  const updater: Updater & { checks: number } = {
    checks: 0,
    async check() {
      updater.checks++
      const answer = answers[Math.min(next++, answers.length - 1)]
      if (answer instanceof Error) throw answer
      if (typeof answer === 'function') return answer()
      return answer
    },
  }
  return updater
}

export const sized = (total: number, chunks: number[]): DownloadEvent[] => [
  { event: 'Started', data: { contentLength: total } },
  ...chunks.map((chunkLength) => ({ event: 'Progress' as const, data: { chunkLength } })),
  { event: 'Finished' },
]
