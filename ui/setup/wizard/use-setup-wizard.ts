// The first-run wizard: the system choice (step 0), then Pharmacy, Courier,
// Location and Printing. It edits the page's current settings in place and
// stores them only on a successful Finish.
import { computed, reactive, ref } from 'vue'
import { toast } from '../../components/toast'
import { AppSettings } from '../../settings/app-settings'
import { courierSchema, locationSchema, printerSchema, validateWithSchema, type ErrorMap } from '../../settings/schemas'
import { toStoredSettings } from '../../settings/stored-form'
import { useAppInit } from '../../start/app-init'
import { errorMessage } from '../../shell/error-message'
import type { SoftwareId } from '../../settings/software'
import { checkPharmacy, pharmacyForSystem, pharmacyPasses } from '../systems/pharmacy-rules'

export const wizardSteps = [
  { step: 1, title: 'Pharmacy' },
  { step: 2, title: 'Courier' },
  { step: 3, title: 'Location' },
  { step: 4, title: 'Printing' },
] as const

const LAST_STEP = 4

type Services = { appSettings?: typeof AppSettings; completeSetup?: () => void }

export function useSetupWizard({
  appSettings = AppSettings,
  completeSetup = useAppInit().completeSetup,
}: Services = {}) {
  const currentStep = ref(0)
  const maxStepReached = ref(0)
  const setupSettings = appSettings.current
  const validationErrors = reactive({ courier: {} as ErrorMap, location: {} as ErrorMap, printer: {} as ErrorMap })
  const pharmacyErrors = ref<{ currentSelection: string; settings: ErrorMap } | undefined>(undefined)
  const isFinishing = ref(false)

  const generalSteps = {
    2: { schema: courierSchema, section: () => setupSettings.courier, errors: () => validationErrors.courier },
    3: { schema: locationSchema, section: () => setupSettings.location, errors: () => validationErrors.location },
    4: { schema: printerSchema, section: () => setupSettings.printer, errors: () => validationErrors.printer },
  } as const

  // Settings from elsewhere (an import, a damaged file) may hold no system at all.
  const hasSelection = () => (setupSettings.pharmacy.currentSelection as string) !== ''

  function stepPasses(step: number): boolean {
    if (step === 0) return hasSelection()
    if (step === 1) return pharmacyPasses(setupSettings.pharmacy)
    const general = generalSteps[step as 2 | 3 | 4]
    return general.schema.safeParse(general.section()).success
  }

  // The record is replaced inside the select's own update, so no form ever sees the
  // new system with the old system's record.
  const selectedSystem = computed({
    get: () => setupSettings.pharmacy.currentSelection as string,
    set: (id: string) => {
      if (id !== setupSettings.pharmacy.currentSelection) {
        setupSettings.pharmacy = pharmacyForSystem(setupSettings.pharmacy, id as SoftwareId)
      }
    },
  })

  const canProceed = computed(() => !isFinishing.value && stepPasses(currentStep.value))

  function clearErrors(): void {
    for (const map of Object.values(validationErrors)) for (const key of Object.keys(map)) delete map[key]
    pharmacyErrors.value = undefined
  }

  // The full check of one step, with its messages.
  function checkStep(step: number): boolean {
    if (step === 0) return true
    if (step === 1) {
      const errors: ErrorMap = {}
      if (checkPharmacy(setupSettings.pharmacy, errors)) return true
      pharmacyErrors.value = { currentSelection: setupSettings.pharmacy.currentSelection, settings: errors }
      return false
    }
    const general = generalSteps[step as 2 | 3 | 4]
    return validateWithSchema(general.schema, general.section(), general.errors())
  }

  async function validateCurrentStep(): Promise<boolean> {
    clearErrors()
    return checkStep(currentStep.value)
  }

  function moveTo(step: number): void {
    currentStep.value = step
    maxStepReached.value = Math.max(maxStepReached.value, step)
  }

  async function finish(): Promise<void> {
    // Every step again: header jumps and a change of system can reach Finish past an unchecked step.
    clearErrors()
    for (const step of wizardSteps.map((s) => s.step)) {
      if (!checkStep(step)) {
        console.info(`Validation failed for step ${step}`)
        currentStep.value = step
        return
      }
    }
    // Only the stored form, whose secrets are blanked, may reach the log.
    console.info(`Final settings: ${JSON.stringify(toStoredSettings(setupSettings))}`)
    const outcome = await appSettings.save()
    if (outcome.success) completeSetup()
    // A resolved failure says itself that the settings were stored and only the pharmacy system failed.
    else toast.error(outcome.error.message)
  }

  async function nextStep(): Promise<void> {
    if (currentStep.value === 0) {
      if (hasSelection()) moveTo(1)
      return
    }
    if (!(await validateCurrentStep())) {
      console.info(`Validation failed for step ${currentStep.value}`)
      return
    }
    if (currentStep.value < LAST_STEP) moveTo(currentStep.value + 1)
    else await finish()
  }

  /** The main button: on the last step it waits for the save, and is disabled meanwhile. */
  async function handleNext(): Promise<void> {
    if (currentStep.value !== LAST_STEP) {
      void nextStep()
      return
    }
    if (isFinishing.value) return
    isFinishing.value = true
    try {
      await nextStep()
    } catch (err) {
      toast.error(`Failed to save settings: ${errorMessage(err) || 'Unknown error'}`)
    } finally {
      isFinishing.value = false
    }
  }

  function goBack(): void {
    clearErrors()
    if (currentStep.value > 0) currentStep.value -= 1
  }

  const canNavigateToStep = (step: number): boolean => step <= maxStepReached.value

  /** A step header: any earlier step, the current one or the next, without a check. */
  function goToStep(step: number): void {
    if (canNavigateToStep(step) && step <= currentStep.value + 1) currentStep.value = step
  }

  return {
    currentStep,
    maxStepReached,
    setupSettings,
    validationErrors,
    pharmacyErrors,
    steps: wizardSteps,
    selectedSystem,
    canProceed,
    isFinishing,
    nextStep,
    handleNext,
    goBack,
    validateCurrentStep,
    canNavigateToStep,
    goToStep,
  }
}
