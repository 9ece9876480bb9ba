import { afterEach, describe, expect, it, vi } from 'vitest'
import { forwardConsoleToLog, formatConsoleArguments } from './console-bridge'
import { installFakeShell } from './testing/fake-shell'

function fakeConsole() {
  const shown: Array<[string, unknown[]]> = []
  const record =
    (method: string) =>
    (...args: unknown[]) =>
      void shown.push([method, args])
  const target = {
    debug: record('debug'),
    log: record('log'),
    info: record('info'),
    warn: record('warn'),
    error: record('error'),
  } as unknown as Console
  return { target, shown }
}

type Hook = (event: string, listener: (reason: unknown) => void) => void

afterEach(() => vi.restoreAllMocks())

describe('formatConsoleArguments', () => {
  const withStack = new Error('disk full')
  withStack.stack = 'Error: disk full\n    at save (store.ts:1)'
  const noStack = new TypeError('bad type')
  noStack.stack = ''
  const cyclic: Record<string, unknown> = { name: 'loop' }
  cyclic.self = cyclic

  it.each([
    [
      'a text and an error with a stack',
      ['Save failed', withStack],
      'Save failed Error: disk full\n    at save (store.ts:1)',
    ],
    ['an error without a stack', [noStack], 'TypeError: bad type'],
    ['a plain object and a number', [{ a: 1, b: [true] }, 3], '{"a":1,"b":[true]} 3'],
    ['a cyclic object', [cyclic], '[object Object]'],
    ['values without JSON form', ['x', undefined, () => 1, null], 'x   null'],
  ])('%s', (_, args, text) => {
    expect(formatConsoleArguments(args)).toBe(text)
  })
})

describe('forwardConsoleToLog', () => {
  it('keeps the console output and sends each method at its level', async () => {
    const shell = installFakeShell()
    const { target, shown } = fakeConsole()
    forwardConsoleToLog(target)
    target.debug('d')
    target.log('l', 1)
    target.info('i')
    target.warn('w')
    target.error('e', { code: 5 })
    await vi.waitFor(() => expect(shell.logs).toHaveLength(5))
    expect(shell.logs).toEqual([
      { level: 2, message: 'd' },
      { level: 1, message: 'l 1' },
      { level: 3, message: 'i' },
      { level: 4, message: 'w' },
      { level: 5, message: 'e {"code":5}' },
    ])
    expect(shown.map(([m, a]) => [m, ...a])).toEqual([
      ['debug', 'd'],
      ['log', 'l', 1],
      ['info', 'i'],
      ['warn', 'w'],
      ['error', 'e', { code: 5 }],
    ])
    shell.uninstall()
  })

  it('never feeds a failing log service back into itself', async () => {
    const shell = installFakeShell({ failing: { 'plugin:log': 'log writer gone' } })
    const { target, shown } = fakeConsole()
    forwardConsoleToLog(target)
    // What the global rejection hook would do with whatever stays unhandled.
    const onUnhandled = (reason: unknown) => target.error('Unhandled promise rejection:', reason)
    const node = (globalThis as unknown as { process: { on: Hook; off: Hook } }).process
    node.on('unhandledRejection', onUnhandled)
    target.warn('first')
    await new Promise((resolve) => setTimeout(resolve, 50))
    node.off('unhandledRejection', onUnhandled)

    expect(shell.commandsCalled('plugin:log|log')).toHaveLength(1)
    expect(shown).toEqual([
      ['warn', ['first']],
      ['error', ['could not write to the log:', 'log writer gone']],
    ])
    shell.uninstall()
  })
})
