import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { initializeActivePlugin } from '../../adapters/initialize'
import type { PluginResult } from '../../courier/pharmacy-records'
import { AppSettings } from '../../settings/app-settings'
import * as m from '../../settings/model'
import { registerScriptedPlugins } from '../../adapters/testing/fake-plugin'
import { installFakeShell, type FakeShell } from '../../shell/testing/fake-shell'
import { recordToasts } from '../../shell/testing/toasts'
import { useSetupWizard } from './use-setup-wizard'

let shell: FakeShell
let completeSetup: ReturnType<typeof vi.fn<() => void>>
let adapterAnswers: PluginResult[]

const courierKey = 'ck_Courier-Key-7731'
const dbPassword = 'Db-Passw0rd-4410'
const db = (): m.DbConfig => ({
  host: 'sql1',
  port: 1433,
  instance: '',
  database: 'Rx',
  username: 'sa',
  password: dbPassword,
})

function fillGeneralSections(s: m.StoredSettings): void {
  s.courier.apiUrl = 'https://api.courier.test'
  s.courier.apiKey = courierKey
  Object.assign(s.location, {
    address1: '1 Main St',
    city: 'Town',
    state: 'TX',
    zipCode: '75001',
    contact: 'Ann',
    phoneNumber: '5550100',
  })
  s.printer.selectedPrinter = 'Label'
}

function wizardOn(settings: m.StoredSettings) {
  AppSettings.setCurrent(settings)
  return useSetupWizard({ completeSetup })
}

// Liberty with a full connection and every general section filled: every step passes.
function validWizard() {
  const s = m.defaultSettings()
  s.pharmacy = { currentSelection: 'Liberty', settings: { ...m.defaultLibertySettings(), database: db() } }
  fillGeneralSections(s)
  return wizardOn(s)
}

async function walkToFinish(wizard: ReturnType<typeof useSetupWizard>) {
  for (let i = 0; i < 4; i++) await wizard.nextStep()
  expect(wizard.currentStep.value).toBe(4)
}

beforeEach(() => {
  AppSettings.activateWith(initializeActivePlugin)
  shell = installFakeShell()
  completeSetup = vi.fn<() => void>()
  adapterAnswers = []
  registerScriptedPlugins(adapterAnswers)
  for (const method of ['info', 'warn', 'error'] as const) vi.spyOn(console, method).mockImplementation(() => {})
})

afterEach(() => {
  shell.uninstall()
  vi.restoreAllMocks()
})

const infoLines = () => vi.mocked(console.info).mock.calls.map((c) => c.join(' '))

describe('navigation', () => {
  it('a fresh start has Liberty chosen, and Next on step 0 moves on without a check or a message', async () => {
    const wizard = wizardOn(m.defaultSettings())
    expect(wizard.selectedSystem.value).toBe('Liberty')
    expect(wizard.canProceed.value).toBe(true)
    await wizard.nextStep()
    expect([wizard.currentStep.value, wizard.maxStepReached.value]).toEqual([1, 1])
    expect(wizard.pharmacyErrors.value).toBeUndefined()
    // The default Liberty record has no connection: the main button is off on step 1.
    expect(wizard.canProceed.value).toBe(false)
  })

  it.each([
    [
      'courier',
      2,
      (s: m.StoredSettings): void => {
        s.courier.apiUrl = 'http://api.courier.test'
      },
      { apiUrl: 'Must be a secure address starting with https://' },
    ],
    [
      'location',
      3,
      (s: m.StoredSettings): void => {
        s.location.city = ''
      },
      { city: 'City is required' },
    ],
  ] as const)(
    'a failing %s step keeps the wizard there with its messages until Back',
    async (section, step, spoil, messages) => {
      const wizard = validWizard()
      for (let i = 0; i < step; i++) await wizard.nextStep()
      spoil(wizard.setupSettings)
      expect(wizard.canProceed.value).toBe(false)
      await wizard.nextStep()
      expect(wizard.currentStep.value).toBe(step)
      expect(wizard.validationErrors[section]).toEqual(messages)
      expect(infoLines()).toContain(`Validation failed for step ${step}`)
      wizard.goBack()
      expect(wizard.currentStep.value).toBe(step - 1)
      expect(wizard.validationErrors[section]).toEqual({})
    },
  )

  it('Custom QR passes to Next and is then refused for shared positions, each marked', async () => {
    const s = m.defaultSettings()
    s.pharmacy = {
      currentSelection: 'CustomQR',
      settings: {
        ...m.defaultCustomQRSettings(),
        firstNamePosition: 2,
        phonePosition: 2,
        cityPosition: 2,
        emailPosition: 0,
      },
    }
    const wizard = wizardOn(s)
    await wizard.nextStep()
    expect(wizard.canProceed.value).toBe(true)
    await wizard.nextStep()
    expect(wizard.currentStep.value).toBe(1)
    expect(wizard.pharmacyErrors.value).toEqual({
      currentSelection: 'CustomQR',
      settings: {
        firstNamePosition: 'Duplicate position',
        phonePosition: 'Duplicate position',
        cityPosition: 'Duplicate position',
      },
    })
    wizard.goBack()
    expect([wizard.currentStep.value, wizard.pharmacyErrors.value]).toEqual([0, undefined])
  })

  it('step headers: back anywhere, forward one step and only as far as Next has been, without a check', async () => {
    const wizard = validWizard()
    await walkToFinish(wizard)
    for (let i = 0; i < 3; i++) wizard.goBack()
    expect(wizard.currentStep.value).toBe(1)
    wizard.setupSettings.pharmacy.settings = { ...m.defaultLibertySettings() } // step 1 now fails its rule

    const jumps: Array<[number, number]> = [
      [3, 1],
      [4, 1],
      [2, 2],
      [4, 2],
      [3, 3],
      [1, 1],
      [4, 1],
    ]
    for (const [to, landsOn] of jumps) {
      wizard.goToStep(to)
      expect(wizard.currentStep.value, `jump to ${to}`).toBe(landsOn)
    }
    expect(wizard.maxStepReached.value).toBe(4)
    expect(wizard.pharmacyErrors.value).toBeUndefined()
    // Next checks step 1 again.
    await wizard.nextStep()
    expect(wizard.currentStep.value).toBe(1)
    expect(wizard.pharmacyErrors.value?.settings).toMatchObject({ database: { host: 'Host is required' } })
  })

  it('headers beyond the furthest step reached stay closed', async () => {
    const wizard = validWizard()
    await wizard.nextStep()
    expect([1, 2, 3, 4].map(wizard.canNavigateToStep)).toEqual([true, false, false, false])
    wizard.goToStep(2)
    expect(wizard.currentStep.value).toBe(1)
  })
})

describe('choice of system', () => {
  it('carries the SQL Server connection among Liberty, Pioneer and Database, and nothing else', () => {
    const wizard = validWizard()
    const { courier, location, printer } = wizard.setupSettings
    const connection = wizard.setupSettings.pharmacy.settings as m.LibertyPharmacySettings
    connection.searchOption = 'BZQ'

    wizard.selectedSystem.value = 'Pioneer'
    expect(wizard.setupSettings.pharmacy).toEqual({
      currentSelection: 'Pioneer',
      settings: { ...m.defaultPioneerSettings(), database: db() },
    })
    wizard.selectedSystem.value = 'Database'
    expect((wizard.setupSettings.pharmacy.settings as m.DatabasePharmacySettings).database).toEqual(db())

    wizard.selectedSystem.value = 'PrimeRX'
    expect(wizard.setupSettings.pharmacy).toEqual({ currentSelection: 'PrimeRX', settings: m.defaultPrimeRXSettings() })
    wizard.selectedSystem.value = 'Liberty'
    expect(wizard.setupSettings.pharmacy).toEqual({ currentSelection: 'Liberty', settings: m.defaultLibertySettings() })

    expect([wizard.setupSettings.courier, wizard.setupSettings.location, wizard.setupSettings.printer]).toEqual([
      courier,
      location,
      printer,
    ])
  })

  it('choosing the system already chosen keeps its record as it is', () => {
    const wizard = validWizard()
    const record = wizard.setupSettings.pharmacy.settings
    wizard.selectedSystem.value = 'Liberty'
    expect(wizard.setupSettings.pharmacy.settings).toBe(record)
  })

  it('edits go into the current settings of the page at once', () => {
    const wizard = validWizard()
    wizard.setupSettings.location.city = 'Elsewhere'
    wizard.selectedSystem.value = 'ComputerRX'
    expect(AppSettings.current.location.city).toBe('Elsewhere')
    expect(AppSettings.current.pharmacy.currentSelection).toBe('ComputerRX')
  })
})

describe('Finish', () => {
  // The wizard these tests finish holds a Liberty record.
  const storedFile = () =>
    shell.files.get('settings.json') as
      { settings: m.StoredSettings & { pharmacy: { settings: m.LibertyPharmacySettings } } } | undefined

  it('stores the settings, logs only their stored form and completes the setup', async () => {
    const wizard = validWizard()
    await walkToFinish(wizard)
    const toasts = recordToasts()
    await wizard.handleNext()

    expect(completeSetup).toHaveBeenCalledOnce()
    expect(toasts()).toEqual([])
    expect(storedFile()?.settings.pharmacy.settings.database).toEqual({ ...db(), password: '' })
    expect(shell.credentials.get('courier-api-key')).toBe(courierKey)
    expect(shell.credentials.get('liberty-database-password')).toBe(dbPassword)
    const finalLine = infoLines().find((l) => l.startsWith('Final settings: '))!
    expect(JSON.parse(finalLine.slice('Final settings: '.length))).toEqual(storedFile()?.settings)
    const everything = JSON.stringify(vi.mocked(console.info).mock.calls) + JSON.stringify(shell.logs)
    expect(everything).not.toContain(courierKey)
    expect(everything).not.toContain(dbPassword)
  })

  it("stays on step 4 with the adapter's message when it fails, and completes on the next Finish", async () => {
    adapterAnswers.push({ status: 'error', error: { type: 'connection', message: 'TCP error: connection refused' } })
    const wizard = validWizard()
    await walkToFinish(wizard)
    const toasts = recordToasts()
    await wizard.handleNext()
    expect(toasts()).toEqual([
      ['error', 'Settings saved, but Liberty could not be initialised: TCP error: connection refused'],
    ])
    expect([wizard.currentStep.value, wizard.isFinishing.value, completeSetup.mock.calls.length]).toEqual([4, false, 0])

    await wizard.handleNext()
    expect(completeSetup).toHaveBeenCalledOnce()
  })

  it('reports a save that fails outright, and frees the button', async () => {
    shell.failing['plugin:keyring'] = 'The keyring is locked'
    const wizard = validWizard()
    await walkToFinish(wizard)
    const toasts = recordToasts()
    await wizard.handleNext()
    expect(toasts()).toEqual([['error', 'Failed to save settings: The keyring is locked']])
    expect([wizard.currentStep.value, wizard.isFinishing.value, completeSetup.mock.calls.length]).toEqual([4, false, 0])
    expect(storedFile()).toBeUndefined()
  })

  it.each([
    [
      'a courier address spoiled after step 2',
      2,
      (w: ReturnType<typeof useSetupWizard>) => {
        w.goToStep(2)
        w.setupSettings.courier.apiUrl = 'not a url'
      },
      (w: ReturnType<typeof useSetupWizard>) =>
        expect(w.validationErrors.courier).toEqual({ apiUrl: 'Must be a valid URL' }),
    ],
    [
      'another system chosen on step 0, its pages passed by the headers',
      1,
      async (w: ReturnType<typeof useSetupWizard>) => {
        for (let i = 0; i < 4; i++) w.goBack()
        w.selectedSystem.value = 'PrimeRX'
        await w.nextStep()
      },
      (w: ReturnType<typeof useSetupWizard>) =>
        expect(w.pharmacyErrors.value).toMatchObject({
          currentSelection: 'PrimeRX',
          settings: { primeImportPath: 'Import path is required', primeExportPath: 'Export path is required' },
        }),
    ],
  ])('%s: Finish goes back to step %i and stores nothing', async (_, failingStep, detour, shows) => {
    const wizard = validWizard()
    await walkToFinish(wizard)
    await detour(wizard)
    for (let step = wizard.currentStep.value + 1; step <= 4; step++) wizard.goToStep(step)
    expect(wizard.currentStep.value).toBe(4)

    await wizard.handleNext()
    expect(wizard.currentStep.value).toBe(failingStep)
    shows(wizard)
    expect(infoLines()).toContain(`Validation failed for step ${failingStep}`)
    expect(storedFile()).toBeUndefined()
    expect(completeSetup).not.toHaveBeenCalled()
  })
})
