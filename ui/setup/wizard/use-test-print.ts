// The test print of the printer form: the sample label, once, on the printer
// chosen in the form, whether or not it has been saved.
import { createTestLabel, printLabel } from '../../label'
import type { PrinterSettings } from '../../settings/model'
import { isError } from '../../shell/result'
import { useAttemptStatus } from '../fields/attempt-status'

type PrintOutcome = { status: 'success' } | { status: 'error'; error: { message?: string } }

const printTestLabel = (printer: string): Promise<PrintOutcome> => printLabel(createTestLabel(), { printer, copies: 1 })

export function useTestPrint(
  section: PrinterSettings,
  print: (printer: string) => Promise<PrintOutcome> = printTestLabel,
) {
  const attempt = useAttemptStatus()

  const handleTestPrint = () =>
    attempt.run(async () => {
      const printer = section.selectedPrinter
      const result = await print(printer)
      return isError(result)
        ? { ok: false, text: result.error.message ?? '' }
        : { ok: true, text: `Print job sent to ${printer}` }
    })

  return {
    isPrinting: attempt.busy,
    testPrintStatus: attempt.status,
    /** The success notice or the failure's message, by the status. */
    testPrintMessage: attempt.message,
    handleTestPrint,
  }
}
