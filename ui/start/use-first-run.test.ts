import { describe, expect, it, vi } from 'vitest'
import type { OldLumoTraySettings, OldSettings } from '../shell/command-records'
import type { detectOldSettings, detectOldSettingsLumoTray } from '../shell/commands'
import { useFirstRun } from './use-first-run'

const desktop = { pharmacySoftware: { default: 1 } } as OldSettings
const tray = { softwareType: '2' } as OldLumoTraySettings
type Answer = Awaited<ReturnType<typeof detectOldSettings>>
const found = (settings: unknown) => ({ status: 'success', data: { found: true, settings_path: '/x', settings } })
const notFound = { status: 'success', data: { found: false, settings_path: null, settings: null } }
const refusedEnvelope = { status: 'error', error: { type: 'Parsing', message: 'bad' } }

/** The first run over detections that answer as given (or reject), with settings stored or not. */
function firstRun(desktopAnswer: unknown, trayAnswer: unknown, isFirstTime = true) {
  const asked: string[] = []
  const detect = (name: string, answer: unknown) => async () => {
    asked.push(name)
    if (answer instanceof Error) throw answer
    return answer as Answer
  }
  const appSettings = { isFirstTime, resetCurrent: vi.fn() }
  const run = useFirstRun({
    appSettings,
    detectDesktop: detect('desktop', desktopAnswer),
    detectTray: detect('tray', trayAnswer) as typeof detectOldSettingsLumoTray,
  })
  return { run, asked, appSettings }
}

describe('useFirstRun', () => {
  it.each<[string, unknown, unknown, string, OldSettings | null, OldLumoTraySettings | null]>([
    ['both find settings', found(desktop), found(tray), 'importer', desktop, tray],
    ['only the tray settings are found', notFound, found(tray), 'importer', null, tray],
    ['a detection says found but has no settings', found(null), notFound, 'setup', null, null],
    ['a detection answers an error envelope', refusedEnvelope, notFound, 'setup', null, null],
  ])('%s: %s', async (_, first, second, mode, software, traySoftware) => {
    const { run, asked } = firstRun(first, second)
    await run.detect()
    expect([asked, run.mode.value, run.software.value, run.lumoTraySoftware.value]).toEqual([
      ['desktop', 'tray'],
      mode,
      software,
      traySoftware,
    ])
  })

  it.each([
    ['the first', new Error('Command detect_old_settings not found'), notFound, ['desktop']],
    ['the second, after the first found settings', found(desktop), new Error('refused'), ['desktop', 'tray']],
  ])('a refused detection, %s, rejects and leaves the mode for the wizard', async (_, first, second, asked) => {
    const run = firstRun(first, second)
    await expect(run.run.detect()).rejects.toThrow()
    expect([run.asked, run.run.mode.value]).toEqual([asked, 'none'])
  })

  it('offers no import over stored settings, and asks for none', async () => {
    const { run, asked } = firstRun(found(desktop), found(tray), false)
    await run.detect()
    expect([asked, run.mode.value]).toEqual([[], 'setup'])
  })

  it('Start Fresh resets the settings and opens the wizard', async () => {
    const { run, appSettings } = firstRun(found(desktop), notFound)
    await run.detect()
    run.startFresh()
    expect([appSettings.resetCurrent.mock.calls.length, run.mode.value]).toEqual([1, 'setup'])
  })
})
