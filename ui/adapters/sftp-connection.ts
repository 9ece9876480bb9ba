// The page's handle on one SFTP connection that the backend keeps open; the backend
// has no command to close it, so a handle lives as long as the program.
import type { SFTPConfig, ScriptProDatabaseSettings } from '../settings/model'
import type { ScriptProStatusRow, SFTPError } from '../shell/command-records'
import { sendCsvToSftp, sftpConnect, testSftpConnection, testSftpPath, type CommandResponse } from '../shell/commands'
import { isSuccess } from '../shell/result'

export type SftpResponse<T> = CommandResponse<T, SFTPError>

/** The failure's text; a TCP failure nests its record. */
export const sftpErrorText = (error: SFTPError): string =>
  typeof error.message === 'string' ? error.message : error.message.message

export class SftpConnection {
  constructor(readonly id: string) {}

  /** On success the login's current remote folder. */
  static testConnection(settings: ScriptProDatabaseSettings): Promise<SftpResponse<string>> {
    return testSftpConnection({ settings })
  }

  /** On success whether the settings' folder exists on the server. */
  static testPath(settings: ScriptProDatabaseSettings): Promise<SftpResponse<boolean>> {
    return testSftpPath({ settings })
  }

  static async connect(config: SFTPConfig): Promise<SftpResponse<SftpConnection>> {
    const answer = await sftpConnect({ config })
    return isSuccess(answer) ? { status: 'success', data: new SftpConnection(answer.data) } : answer
  }

  /** On success the path of the uploaded file. */
  sendCsvToSFTP(settings: ScriptProDatabaseSettings, rows: ScriptProStatusRow[]): Promise<SftpResponse<string>> {
    return sendCsvToSftp({ connectionId: this.id, settings, data: rows })
  }
}
