import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { AppSettings } from '../../settings/app-settings'
import { installFakeShell, type FakeShell } from '../../shell/testing/fake-shell'
import { legacySoftwareName } from './legacy-mapping'
import { importLegacySettings, importLegacyTraySettings } from './legacy-settings'
import {
  desktop,
  desktopCases,
  sqlDb,
  tray,
  trayCases,
  unknownTrayTypes,
  unmappableDesktop,
} from './testing/legacy-records'

let shell: FakeShell

const LEGACY_SECRETS: Record<string, string> = {
  'LumoCourierApp/lumo_api': 'legacy-courier-key',
  'LumoCourierApp/lumo_mssql': 'legacy-db-password',
}

// The backend answers from the Windows credential store; a missing entry is its error envelope.
function installShell(secrets: Record<string, string> = LEGACY_SECRETS) {
  shell = installFakeShell({
    commands: {
      get_legacy_password: ({ target, user }) =>
        user === 'lumo_mssql' && (target as string) in secrets
          ? { status: 'success', data: secrets[target as string] }
          : { status: 'error', error: { type: 'keyringAccess', message: 'No matching entry found in secure storage' } },
    },
  })
}

const passwordTargets = () =>
  shell.commandsCalled('get_legacy_password').map((c) => (c.args as { target: string }).target)

beforeEach(() => {
  AppSettings.resetCurrent()
  vi.spyOn(console, 'error').mockImplementation(() => {})
})

afterEach(() => {
  shell.uninstall()
  vi.restoreAllMocks()
})

describe('importLegacySettings', () => {
  it.each(desktopCases)('%s reads its credentials into the mapped settings', async (_, record, pharmacy) => {
    installShell()
    await importLegacySettings(legacySoftwareName(record), record)
    const mapped = pharmacy.settings
    const sql = 'database' in mapped
    const withPassword =
      'database' in mapped ? { ...mapped, database: { ...mapped.database, password: 'legacy-db-password' } } : mapped
    expect([AppSettings.current.pharmacy, AppSettings.current.courier.apiKey]).toEqual([
      { ...pharmacy, settings: withPassword },
      'legacy-courier-key',
    ])
    // The database password is read first, and only for the systems with one.
    expect(passwordTargets()).toEqual([...(sql ? ['LumoCourierApp/lumo_mssql'] : []), 'LumoCourierApp/lumo_api'])
  })

  it('missing legacy credentials leave the key and password empty with one error line each', async () => {
    installShell({})
    await importLegacySettings('Pioneer', desktop(2, { db: sqlDb }))
    expect(AppSettings.current.courier.apiKey).toBe('')
    expect((AppSettings.current.pharmacy.settings as { database: { password: string } }).database.password).toBe('')
    expect(vi.mocked(console.error).mock.calls).toEqual([
      ['No matching entry found in secure storage'],
      ['No matching entry found in secure storage'],
    ])
  })

  it.each(unmappableDesktop)(
    '%s fails, reads no credential and keeps the current settings',
    async (_, record, message) => {
      installShell()
      const before = AppSettings.current
      await expect(importLegacySettings(legacySoftwareName(record), record)).rejects.toThrow(message)
      expect(AppSettings.current).toBe(before)
      expect(passwordTargets()).toEqual([])
    },
  )

  it.each([0, 7])('software code %i changes nothing', async (code) => {
    installShell()
    const before = AppSettings.current
    await importLegacySettings('Unknown', desktop(code, { db: sqlDb }))
    expect(AppSettings.current).toBe(before)
    expect(passwordTargets()).toEqual([])
  })
})

describe('importLegacyTraySettings', () => {
  it.each(trayCases)('%s', async (_, record, expected) => {
    installShell()
    await importLegacyTraySettings(record)
    // The tray's own token is not the courier key; the legacy credential is.
    expect(AppSettings.current).toEqual({
      ...expected,
      courier: { apiUrl: 'https://courier.tray.test', apiKey: 'legacy-courier-key' },
    })
    expect(passwordTargets()).toEqual(['LumoCourierApp/lumo_api'])
  })

  it.each(unknownTrayTypes)('softwareType %j fails before reading any credential', async (softwareType) => {
    installShell()
    const before = AppSettings.current
    await expect(importLegacyTraySettings(tray(softwareType))).rejects.toThrow('Invalid Pharmacy to try to import.')
    expect(AppSettings.current).toBe(before)
    expect(passwordTargets()).toEqual([])
  })
})
