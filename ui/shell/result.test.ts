import { describe, expect, it } from 'vitest'
import type { CommandResponse } from './commands'
import { isError, isSuccess } from './result'

describe('isSuccess and isError', () => {
  it.each([
    [{ status: 'success', data: 1 }, true, false],
    [{ status: 'error', error: { type: 'unknown', message: 'x' } }, false, true],
    [{ status: 'pending' }, false, false],
    [{ status: 'Success', data: 1 }, false, false],
    [{}, false, false],
  ])('%j', (record, success, failure) => {
    expect([isSuccess(record), isError(record)]).toEqual([success, failure])
  })

  it('narrow a record to its data or its error', () => {
    const answers: CommandResponse<number, { message: string }>[] = [
      { status: 'success', data: 7 },
      { status: 'error', error: { message: 'database is locked' } },
    ]
    const read = (answer: (typeof answers)[number]) => (isSuccess(answer) ? answer.data : answer.error.message)
    expect(answers.map(read)).toEqual([7, 'database is locked'])
    expect(answers.filter(isError).map((answer) => answer.error.message)).toEqual(['database is locked'])
  })
})
