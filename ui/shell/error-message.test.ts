import { describe, expect, it } from 'vitest'
import { errorMessage } from './error-message'

const circular: Record<string, unknown> = {}
circular.self = circular

describe('errorMessage', () => {
  it.each<[string, unknown, string, string]>([
    // what was thrown, its text without a fallback, its text with "Unknown error"
    ['an Error', new Error('disk full'), 'disk full', 'disk full'],
    ['a native error object', { message: 'database is locked', code: 5 }, 'database is locked', 'database is locked'],
    [
      'a message one level down',
      { message: { message: 'no such table: shipments' } },
      'no such table: shipments',
      'no such table: shipments',
    ],
    ['a bare native text', 'connection refused', 'connection refused', 'Unknown error'],
    ['an empty message', new Error(''), '', 'Unknown error'],
    ['an object with no message', { code: 5 }, '{"code":5}', 'Unknown error'],
    ['a message that is no text', { message: 42 }, '{"message":42}', 'Unknown error'],
    ['nothing', undefined, 'undefined', 'Unknown error'],
    ['null', null, 'null', 'Unknown error'],
    ['an object JSON cannot write', circular, '[object Object]', 'Unknown error'],
  ])('%s', (_, thrown, plain, withFallback) => {
    expect([errorMessage(thrown), errorMessage(thrown, 'Unknown error')]).toEqual([plain, withFallback])
  })
})
