// The adapters' informational lines, never waited for: most are written only when
// the system's verbose logging is on, a few always.
import { LogLevel, writeLog } from '../shell/log'

export function logIfVerbose(settings: { verboseLogging?: boolean } | undefined, message: string): void {
  if (settings?.verboseLogging) logInfo(message)
}

export function logInfo(message: string): void {
  writeLog(LogLevel.Info, message).catch((err: unknown) => console.error('could not write to the log:', err))
}
