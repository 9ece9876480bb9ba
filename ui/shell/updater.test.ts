import { describe, expect, it } from 'vitest'
import { installFakeShell } from './testing/fake-shell'
import { sized } from './update/testing'
import { shellUpdater, type DownloadEvent } from './updater'

describe('the shell updater', () => {
  it('checks, downloads on a channel of its own and installs by the handle id', async () => {
    const emit = (window as unknown as { __veEmit: (e: string, p: unknown) => void }).__veEmit
    let channel = ''
    const shell = installFakeShell({
      commands: {
        'plugin:updater|check': () => ({ rid: 3, currentVersion: '1.0.7', version: '1.0.8', date: '', body: '' }),
        'plugin:updater|download': (args) => {
          channel = args.channel as string
          for (const e of sized(4, [4])) emit(channel, e)
          return null
        },
        'plugin:updater|install': () => null,
      },
    })
    const update = await shellUpdater.check()
    expect(update).toMatchObject({ currentVersion: '1.0.7', version: '1.0.8' })
    const seen: DownloadEvent[] = []
    await update!.download((e) => seen.push(e))
    expect(seen.map((e) => e.event)).toEqual(['Started', 'Progress', 'Finished'])
    emit(channel, { event: 'Progress', data: { chunkLength: 1 } })
    expect(seen).toHaveLength(3)
    await update!.install()
    expect(shell.commandsCalled('plugin:updater|install').map((c) => c.args)).toEqual([{ rid: 3 }])
    expect(shell.commandsCalled('plugin:updater|download')[0].args).toEqual({ rid: 3, channel })
    shell.uninstall()
  })

  it('no offer is no update', async () => {
    const shell = installFakeShell({ commands: { 'plugin:updater|check': () => null } })
    expect(await shellUpdater.check()).toBeNull()
    shell.uninstall()
  })
})
