import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope, nextTick } from 'vue'
import { installFakeShell, type FakeShell } from '../../shell/testing/fake-shell'
import PrinterStep from './PrinterStep.vue'
import { useTestPrint } from './use-test-print'

type Outcome = { status: 'success' } | { status: 'error'; error: { message?: string } }

let shell: FakeShell

afterEach(() => {
  shell?.uninstall()
  vi.useRealTimers()
  document.body.innerHTML = ''
})

// A printer whose every job is answered when the test says so.
function controlledPrinter() {
  const pending: Array<(outcome: Outcome | Error) => void> = []
  const printers: string[] = []
  const print = (printer: string) => {
    printers.push(printer)
    return new Promise<Outcome>((resolve, reject) => pending.push((o) => (o instanceof Error ? reject(o) : resolve(o))))
  }
  return { print, printers, answer: async (o: Outcome | Error) => (pending.shift()!(o), await flushPromises()) }
}

const failure = (message: string): Outcome => ({ status: 'error', error: { message } })

describe('test print status', () => {
  beforeEach(() => vi.useFakeTimers())

  function start() {
    const section = { selectedPrinter: 'Zebra', includeDescription: false, includeSpecialInstructions: false }
    const printer = controlledPrinter()
    const scope = effectScope()
    const state = scope.run(() => useTestPrint(section, printer.print))!
    const line = () => [state.testPrintStatus.value, state.testPrintMessage.value, state.isPrinting.value]
    return { section, printer, state, line, scope }
  }

  it('shows the success for 3 s on the printer chosen at the time, and ignores presses while printing', async () => {
    const { section, printer, state, line } = start()
    void state.handleTestPrint()
    void state.handleTestPrint()
    expect(line()).toEqual(['idle', '', true])
    section.selectedPrinter = 'Changed meanwhile'
    await printer.answer({ status: 'success' })
    expect(printer.printers).toEqual(['Zebra'])
    expect(line()).toEqual(['success', 'Print job sent to Zebra', false])
    vi.advanceTimersByTime(2999)
    expect(line()[0]).toBe('success')
    vi.advanceTimersByTime(1)
    expect(line()).toEqual(['idle', '', false])
  })

  it('keeps a failure until the next success, and shows it while the retry runs', async () => {
    const { printer, state, line } = start()
    void state.handleTestPrint()
    await printer.answer(failure('Printer not found Zebra'))
    vi.advanceTimersByTime(60_000)
    expect(line()).toEqual(['error', 'Printer not found Zebra', false])
    void state.handleTestPrint()
    expect(line()).toEqual(['error', 'Printer not found Zebra', true])
    await printer.answer({ status: 'success' })
    expect(line()).toEqual(['success', 'Print job sent to Zebra', false])
  })

  it('never lets the timer of an earlier success hide a later failure', async () => {
    const { printer, state, line } = start()
    void state.handleTestPrint()
    await printer.answer({ status: 'success' })
    vi.advanceTimersByTime(2000)
    void state.handleTestPrint()
    vi.advanceTimersByTime(1500) // the first success would have expired while this one runs
    expect(line()).toEqual(['success', 'Print job sent to Zebra', true])
    await printer.answer(new Error('The label could not be made'))
    vi.advanceTimersByTime(10_000)
    expect(line()).toEqual(['error', 'The label could not be made', false])
  })

  it('a second success starts the 3 s anew', async () => {
    const { printer, state, line } = start()
    void state.handleTestPrint()
    await printer.answer({ status: 'success' })
    vi.advanceTimersByTime(2500)
    void state.handleTestPrint()
    await printer.answer({ status: 'success' })
    vi.advanceTimersByTime(2500)
    expect(line()[0]).toBe('success')
    vi.advanceTimersByTime(500)
    expect(line()[0]).toBe('idle')
  })
})

// Opening the kit's select mounts its popper, which is slow on a busy machine.
describe('PrinterStep', { timeout: 20_000 }, () => {
  const printers = [
    { name: 'Office <b>Laser</b>', systemName: 'office', isDefault: true },
    { name: 'Zebra', systemName: 'zebra', isDefault: false },
  ]

  async function mountStep(listing: () => unknown) {
    shell = installFakeShell({ commands: { list_printers: listing } })
    const settings = { selectedPrinter: '', includeDescription: false, includeSpecialInstructions: true }
    const wrapper = mount(PrinterStep, { props: { settings, errors: {} }, attachTo: document.body })
    await flushPromises()
    return { wrapper, settings }
  }

  it('asks for the printers once, preselects none, and binds the label options', async () => {
    const { wrapper, settings } = await mountStep(() => ({ status: 'success', data: printers }))
    expect(shell.commandsCalled('list_printers')).toHaveLength(1)
    expect(wrapper.get('#printerSelect').text()).toContain('Select Printer...')
    expect(wrapper.get('#printer_instructions').attributes('data-state')).toBe('checked')
    await wrapper.get('#printer_description').trigger('click')
    await nextTick()
    expect(settings.includeDescription).toBe(true)

    await wrapper.get('#printerSelect').trigger('pointerdown', { button: 0, pointerType: 'mouse' })
    await flushPromises()
    const options = [...document.querySelectorAll('[role="option"]')].map((o) => o.textContent?.trim())
    expect(options).toEqual(['Office <b>Laser</b>', 'Zebra'])
    wrapper.unmount()
  })

  it.each([
    ['an error envelope', () => ({ status: 'error', error: { type: 'discovery', message: 'cupsd is down' } })],
    [
      'a refused call',
      () => {
        throw 'no printing service'
      },
    ],
  ])('a listing that fails (%s) leaves an empty choice without a message', async (_, listing) => {
    const { wrapper } = await mountStep(listing)
    expect(wrapper.find('[role="alert"]').exists()).toBe(false)
    await wrapper.get('#printerSelect').trigger('pointerdown', { button: 0, pointerType: 'mouse' })
    await flushPromises()
    expect(document.querySelectorAll('[role="option"]')).toHaveLength(0)
    wrapper.unmount()
  })
})
