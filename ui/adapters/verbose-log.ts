// The adapters' informational lines: written only when the system's verbose logging
// is on, and never waited for.
import { LogLevel, writeLog } from '../shell/log'

export function logIfVerbose(settings: { verboseLogging?: boolean } | undefined, message: string): void {
  if (!settings?.verboseLogging) return
  writeLog(LogLevel.Info, message).catch((err: unknown) => console.error('could not write to the log:', err))
}
