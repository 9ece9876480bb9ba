import { afterEach, describe, expect, it } from 'vitest'
import { installFakeShell, type FakeShell } from '../shell/testing/fake-shell'
import { defaultDbConfig } from '../settings/model'
import { DbConnection } from './db-connection'

let shell: FakeShell | undefined
afterEach(() => shell?.uninstall())

const config = { ...defaultDbConfig(), host: 'rx-server', database: 'pharmacy', username: 'desk', password: 's3cret' }
const refused = { status: 'error', error: { type: 'authentication', message: 'Auth failed: Login failed for user' } }

describe('DbConnection', () => {
  it('connect hands the settings over unchanged and wraps the id it gets in a handle', async () => {
    shell = installFakeShell({ commands: { db_connect: () => ({ status: 'success', data: 'a1b2' }) } })
    const connected = await DbConnection.connect(config)
    expect(connected).toEqual({ status: 'success', data: new DbConnection('a1b2') })
    expect(shell.commandsCalled('db_connect').map((m) => m.args)).toEqual([{ config }])
  })

  it.each([
    ['connect', () => DbConnection.connect(config), 'db_connect'],
    ['test', () => DbConnection.test(config), 'test_db_connection'],
    ['select', () => new DbConnection('a1b2').select('SELECT 1'), 'db_select'],
    ['execute', () => new DbConnection('a1b2').execute('DELETE FROM t'), 'db_execute'],
  ])('%s passes an error envelope through as it came', async (_, call, command) => {
    shell = installFakeShell({ commands: { [command]: () => refused } })
    expect(await call()).toEqual(refused)
  })

  it('select and execute send the id, the text and the values; no values is an empty list, a hole is null', async () => {
    shell = installFakeShell({
      commands: {
        db_select: () => ({ status: 'success', data: [] }),
        db_execute: () => ({ status: 'success', data: 2 }),
      },
    })
    const db = new DbConnection('a1b2')
    expect(await db.select('SELECT a FROM t')).toEqual({ status: 'success', data: [] })
    expect(await db.execute('UPDATE t SET a = @P1 WHERE b = @P2', [true, undefined])).toEqual({
      status: 'success',
      data: 2,
    })
    expect(shell.calls.filter((m) => m.cmd.startsWith('db_')).map((m) => [m.cmd, m.args])).toEqual([
      ['db_select', { id: 'a1b2', query: 'SELECT a FROM t', values: [] }],
      ['db_execute', { id: 'a1b2', query: 'UPDATE t SET a = @P1 WHERE b = @P2', values: [true, null] }],
    ])
  })

  it('a call the bridge refuses rejects with the bridge’s text', async () => {
    shell = installFakeShell({ failing: { db_select: 'invalid args `values` for command `db_select`' } })
    await expect(new DbConnection('a1b2').select('SELECT 1')).rejects.toBe(
      'invalid args `values` for command `db_select`',
    )
  })
})
