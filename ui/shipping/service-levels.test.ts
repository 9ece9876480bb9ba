import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { AppSettings } from '../settings/app-settings'
import { installFakeShell, type FakeShell, type HttpAnswer } from '../shell/testing/fake-shell'
import { recordToasts } from '../shell/testing/toasts'
import { loadServiceLevels } from './service-levels'

let shell: FakeShell

beforeEach(() => {
  AppSettings.resetCurrent()
  AppSettings.current.courier = { apiUrl: 'https://api.localhost:8443', apiKey: 'KEY-1' }
})
afterEach(() => {
  shell.uninstall()
  vi.restoreAllMocks()
})

describe('loadServiceLevels', () => {
  const rush = { ID: 3, Name: 'Rush', ServiceLevel: 'Rush' }
  it.each<[string, () => HttpAnswer | Promise<HttpAnswer>, unknown, unknown[], unknown]>([
    ['the levels', () => ({ status: 200, body: JSON.stringify([rush]) }), [rush], [], undefined],
    ['no levels at all', () => ({ status: 200, body: '[]' }), [], [], undefined],
    [
      'a refusal',
      () => ({ status: 401, body: '{"Message":"Bad key"}' }),
      null,
      [['error', 'Service levels could not be retrieved. Please try again']],
      { status: 'error', error: { status: 401, message: 'Bad key' } },
    ],
    [
      'an unreachable courier',
      () => Promise.reject('connection refused'),
      null,
      [['error', 'Service levels could not be retrieved. Please try again']],
      { status: 'error', error: { status: 0, message: 'Network Error' } },
    ],
  ])('%s', async (_, answer, levels, told, logged) => {
    shell = installFakeShell({ http: answer })
    const toasts = recordToasts()
    const log = vi.spyOn(console, 'error').mockImplementation(() => {})
    expect(await loadServiceLevels()).toEqual(levels)
    expect(toasts()).toEqual(told)
    expect(log.mock.calls).toEqual(logged ? [['Service levels could not be retrieved:', logged]] : [])
  })
})
