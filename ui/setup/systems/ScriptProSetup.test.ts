import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import * as m from '../../settings/model'
import { installFakeShell, type FakeShell, type Handlers } from '../../shell/testing/fake-shell'
import ScriptProSetup from './ScriptProSetup.vue'
import { portFromText } from './sftp-tests'

let shell: FakeShell | undefined

afterEach(() => {
  shell?.uninstall()
  vi.useRealTimers()
})

it.each([
  ['22', 22],
  ['  2222', 2222],
  ['22x', 22],
  ['', ''],
  ['abc', 'abc'],
  ['x22', 'x22'],
  ['22.5', 22.5],
])('the port typed as %j is stored as %j', (typed, stored) => expect(portFromText(typed)).toBe(stored))

type Handler = (args: Record<string, unknown>) => unknown

function mountPage(commands: Handlers, settings = m.defaultScriptProSettings()) {
  shell = installFakeShell({ commands })
  const wrapper = mount(ScriptProSetup, { props: { settings } })
  const press = async (id: string) => {
    await wrapper.get(`#${id}`).trigger('click')
    await flushPromises()
  }
  const later = async (ms: number) => {
    vi.advanceTimersByTime(ms)
    await flushPromises()
  }
  const line = (id: string) => (wrapper.find(`#${id}`).exists() ? wrapper.get(`#${id}`).text() : '')
  return { wrapper, settings, press, line, later }
}

describe('ScriptPro tests', () => {
  beforeEach(() => vi.useFakeTimers())

  it('sends the page’s values as typed and fills only an empty Folder Path with the login’s folder', async () => {
    const { wrapper, settings, press, line, later } = mountPage({
      test_sftp_connection: () => ({ status: 'success', data: '/home/pharmacy' }),
    })
    await wrapper.get('#scriptProServer').setValue('sftp.example.com')
    await wrapper.get('#scriptProPort').setValue('2222x')
    await wrapper.get('#scriptProUsername').setValue('rx')
    await wrapper.get('#scriptProPassword').setValue('pw')
    await press('scriptProTestConnection')
    expect(shell!.commandsCalled('test_sftp_connection').map((c) => c.args)).toEqual([
      {
        settings: {
          server: { serverHost: 'sftp.example.com', port: 2222, username: 'rx', password: 'pw' },
          verboseLogging: false,
          folderPath: '',
        },
      },
    ])
    expect([line('scriptProConnectionStatus'), settings.folderPath]).toEqual([
      'Connection successful',
      '/home/pharmacy',
    ])

    settings.folderPath = '/typed/outbox'
    await press('scriptProTestConnection')
    expect(settings.folderPath).toBe('/typed/outbox')
    await later(3000)
    expect(line('scriptProConnectionStatus')).toBe('')
  })

  it.each([
    [
      'an error record',
      () => ({ status: 'error', error: { type: 'authentication', message: 'Authentication failed' } }),
      'Authentication failed',
    ],
    [
      'a TCP failure',
      () => ({
        status: 'error',
        error: { type: 'tcp', message: { kind: 'ConnectionRefused', message: 'Connection refused (os error 111)' } },
      }),
      'Connection refused (os error 111)',
    ],
    [
      'a refused call',
      () => {
        throw 'invalid args `settings`: port'
      },
      'Unexpected error',
    ],
  ])('a connection test failing by %s shows its text until the next test', async (_, answer, shown) => {
    const { press, line, later } = mountPage({ test_sftp_connection: answer as Handler })
    await press('scriptProTestConnection')
    await later(60_000)
    expect(line('scriptProConnectionStatus')).toBe(shown)
  })

  it.each([
    [true, 'Path exists on the server.', ''],
    [false, 'Path does not exist. Please try another path.', ''],
  ])('a path test answering %j shows %j for 3 s', async (exists, shown, after) => {
    const { press, line, later } = mountPage({ test_sftp_path: () => ({ status: 'success', data: exists }) })
    await press('scriptProTestPath')
    expect(line('scriptProPathStatus')).toBe(shown)
    await later(3000)
    expect(line('scriptProPathStatus')).toBe(after)
  })

  it('a path test that fails keeps its text, and the two tests keep their own lines', async () => {
    const { press, line, later } = mountPage({
      test_sftp_path: () => ({
        status: 'error',
        error: { type: 'connection', message: 'Failed to create SFTP session: EOF' },
      }),
      test_sftp_connection: () => ({ status: 'success', data: '' }),
    })
    await press('scriptProTestPath')
    await press('scriptProTestConnection')
    await later(60_000)
    expect([line('scriptProPathStatus'), line('scriptProConnectionStatus')]).toEqual([
      'Failed to create SFTP session: EOF',
      '',
    ])
  })

  it('cuts a very long server text for the status line', async () => {
    const { press, line } = mountPage({
      test_sftp_path: () => ({ status: 'error', error: { type: 'connection', message: 'x'.repeat(5000) } }),
    })
    await press('scriptProTestPath')
    expect(line('scriptProPathStatus')).toBe(`${'x'.repeat(300)}…`)
  })
})
