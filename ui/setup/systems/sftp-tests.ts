// The two ScriptPro tests, each on a connection of its own made from the values on
// the page, saved or not.
import { SftpConnection, sftpErrorText } from '../../adapters/sftp-connection'
import type { ScriptProDatabaseSettings } from '../../settings/model'
import { isError } from '../../shell/result'
import type { AttemptOutcome } from '../fields/attempt-status'

/** The port as typed: a leading number ("22x" gives 22), otherwise the text itself. */
export function portFromText(text: string): number | string {
  const number = Number.parseFloat(text)
  return Number.isNaN(number) ? text : number
}

// The shell refuses settings of the wrong shape (a port that is no whole number).
const unexpected: AttemptOutcome = { ok: false, text: 'Unexpected error' }

const answerOf = <T>(call: Promise<T>): Promise<T | undefined> => call.catch(() => undefined)

/** On success fills an empty Folder Path with the login's folder; a typed one is kept. */
export async function testSftpConnection(settings: ScriptProDatabaseSettings): Promise<AttemptOutcome> {
  const answer = await answerOf(SftpConnection.testConnection(settings))
  if (!answer) return unexpected
  if (isError(answer)) return { ok: false, text: sftpErrorText(answer.error) }
  if (typeof answer.data === 'string' && answer.data !== '' && settings.folderPath.trim() === '')
    settings.folderPath = answer.data
  return { ok: true, text: 'Connection successful' }
}

export async function testSftpPath(settings: ScriptProDatabaseSettings): Promise<AttemptOutcome> {
  const answer = await answerOf(SftpConnection.testPath(settings))
  if (!answer) return unexpected
  if (isError(answer)) return { ok: false, text: sftpErrorText(answer.error) }
  return answer.data === true
    ? { ok: true, text: 'Path exists on the server.' }
    : { ok: false, text: 'Path does not exist. Please try another path.', brief: true }
}
