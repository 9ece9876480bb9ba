import { afterEach, describe, expect, it, vi } from 'vitest'
import { installFakeShell, type FakeShell } from '../shell/testing/fake-shell'
import { logIfVerbose } from './verbose-log'

let shell: FakeShell
afterEach(() => {
  shell.uninstall()
  vi.restoreAllMocks()
})

const settled = () => new Promise((resolve) => setTimeout(resolve, 0))

describe('logIfVerbose', () => {
  it.each<[string, { verboseLogging?: boolean } | undefined, unknown[]]>([
    ['verbose logging on', { verboseLogging: true }, [{ level: 3, message: 'searched RX42' }]],
    ['verbose logging off', { verboseLogging: false }, []],
    ['settings without the switch', {}, []],
    ['no settings yet', undefined, []],
  ])('%s', async (_, settings, logged) => {
    shell = installFakeShell()
    logIfVerbose(settings, 'searched RX42')
    await settled()
    expect(shell.logs).toEqual(logged)
  })

  it('never throws when the log cannot be written, and says so on the console', async () => {
    shell = installFakeShell({ failing: { 'plugin:log': 'log file is read-only' } })
    const console_ = vi.spyOn(console, 'error').mockImplementation(() => {})
    expect(() => logIfVerbose({ verboseLogging: true }, 'searched RX42')).not.toThrow()
    await settled()
    expect(console_).toHaveBeenCalledWith('could not write to the log:', 'log file is read-only')
  })
})
