// Mirrors the page's console into the shell's log, so page diagnostics land in
// the same files as the backend's lines.
import { LogLevel, writeLog } from './log'

const levels = [
  ['debug', LogLevel.Debug],
  ['log', LogLevel.Trace],
  ['info', LogLevel.Info],
  ['warn', LogLevel.Warn],
  ['error', LogLevel.Error],
] as const

function argumentText(value: unknown): string {
  if (value instanceof Error) return value.stack || `${value.name}: ${value.message}`
  if (typeof value === 'string') return value
  try {
    return JSON.stringify(value) ?? ''
  } catch {
    return String(value)
  }
}

export function formatConsoleArguments(args: unknown[]): string {
  return args.map(argumentText).join(' ')
}

export function forwardConsoleToLog(target: Console = console): void {
  // A failed send is reported on the kept console only: going through the bridge
  // again would feed one failing log call into the next, without end.
  const reportFailure = target.error.bind(target)
  for (const [method, level] of levels) {
    const original = target[method].bind(target)
    target[method] = (...args: unknown[]) => {
      original(...args)
      writeLog(level, formatConsoleArguments(args)).catch((err: unknown) =>
        reportFailure('could not write to the log:', err),
      )
    }
  }
}
