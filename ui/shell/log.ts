// The shell's log writer; it keeps Info and above.
import { invoke } from './bridge'

export const LogLevel = { Trace: 1, Debug: 2, Info: 3, Warn: 4, Error: 5 } as const
export type LogLevel = (typeof LogLevel)[keyof typeof LogLevel]

export const writeLog = (level: LogLevel, message: string): Promise<void> =>
  invoke<void>('plugin:log|log', { level, message })
