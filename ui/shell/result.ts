// Every answer that can fail (an adapter's, the courier's, a backend command's) is
// a success record with its data or an error record with its error; these tell
// which, and narrow the record to it.
type Answer = { status?: unknown }

export const isSuccess = <R extends Answer>(result: R): result is Extract<R, { status: 'success' }> =>
  result.status === 'success'

export const isError = <R extends Answer>(result: R): result is Extract<R, { status: 'error' }> =>
  result.status === 'error'
