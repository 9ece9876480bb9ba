/// <reference types="node" />
import { readFileSync } from 'node:fs'
import { join } from 'node:path'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { AppSettings } from '../settings/app-settings'
import { defaultSettings } from '../settings/model'
import { installFakeShell, type FakeShell } from '../shell/testing/fake-shell'
import { createTestLabel, printLabel, printLabelToPdf, saveAsPdfPrinter } from './index'
import { fromMainStreet, mainStreet } from './testing/main-street'
import { readPdf } from './testing/pdf-reader'

// Real label PDFs are written and parsed: slow on a busy machine.
const slow = 30_000

let shell: FakeShell
let answer: unknown

const printed = () =>
  shell.commandsCalled('print_pdf').map((m) => {
    const { pdfBytes, printerName, copies } = m.args as { pdfBytes: number[]; printerName: string; copies: number }
    return { printerName, copies, isPdf: String.fromCharCode(...pdfBytes.slice(0, 5)) === '%PDF-', pdfBytes }
  })

// The page reads its logo from its own assets.
const logo = readFileSync(join(import.meta.dirname, '../public/images/print_logo_stacked.png'))
beforeEach(() => {
  vi.stubGlobal('fetch', async (url: string) =>
    url === '/images/print_logo_stacked.png' ? new Response(logo) : new Response('', { status: 404 }),
  )
  answer = { status: 'success', data: null }
  shell = installFakeShell({ commands: { print_pdf: () => answer } })
  const settings = defaultSettings()
  settings.location = { ...mainStreet }
  settings.printer = { selectedPrinter: 'Zebra-4x6', includeDescription: false, includeSpecialInstructions: true }
  AppSettings.setCurrent(settings)
})
afterEach(() => {
  vi.unstubAllGlobals()
  shell.uninstall()
  AppSettings.resetCurrent()
})

describe('createTestLabel', { timeout: slow }, () => {
  it('takes the ship-from block from the location settings at the moment of the call', () => {
    expect(createTestLabel().shipFrom).toEqual(fromMainStreet)
    AppSettings.current.location.company = undefined
    expect(createTestLabel().shipFrom.company).toBe('')
    expect(createTestLabel().shipTo.address).toHaveLength(40)
  })
})

describe('printLabel', { timeout: slow }, () => {
  it.each([
    ['no options: the settings printer, one copy', undefined, 'Zebra-4x6', 1],
    ['a printer option wins over the settings', { printer: 'Office' }, 'Office', 1],
    ['an empty printer option still wins', { printer: '' }, '', 1],
    ['one job per package', { copies: 3 }, 'Zebra-4x6', 3],
    ['no copies prints nothing but still asks the backend', { copies: 0 }, 'Zebra-4x6', 0],
  ])('%s', async (_name, options, printerName, copies) => {
    expect(await printLabel(createTestLabel(), options)).toEqual({ status: 'success', data: null })
    const [call, ...more] = printed()
    expect(more).toEqual([])
    expect({ printerName: call!.printerName, copies: call!.copies, isPdf: call!.isPdf }).toEqual({
      printerName,
      copies,
      isPdf: true,
    })
  })

  it('hands a refused print back unchanged', async () => {
    answer = { status: 'error', error: { type: 'discovery', message: 'Printer not found Zebra-4x6' } }
    expect(await printLabel(createTestLabel())).toEqual(answer)
  })

  it('prints the notes the settings ask for', async () => {
    await printLabel(createTestLabel())
    const texts = (await readPdf(new Uint8Array(printed()[0]!.pdfBytes))).texts.map((t) => t.text)
    expect(texts).toContain('DO NOT SHIP') // special instructions on
    expect(texts).not.toContain('Test description') // description off
  })

  it('throws when the label cannot be made, and sends nothing', async () => {
    const label = { ...createTestLabel(), trackingNumber: '' }
    await expect(printLabel(label)).rejects.toThrow(/tracking number is empty/)
    await expect(printLabelToPdf(label)).rejects.toThrow(/tracking number is empty/)
    expect(printed()).toEqual([])
  })

  it('throws when the backend cannot be reached', async () => {
    shell.failing.print_pdf = 'Command print_pdf not allowed'
    await expect(printLabel(createTestLabel())).rejects.toBe('Command print_pdf not allowed')
  })
})

describe('printLabelToPdf', { timeout: slow }, () => {
  it('saves one copy through the save-as-PDF printer, whatever printer the settings name', async () => {
    AppSettings.current.printer.selectedPrinter = ''
    expect(await printLabelToPdf(createTestLabel())).toEqual({ status: 'success', data: null })
    expect(printed().map((c) => [c.printerName, c.copies, c.isPdf])).toEqual([[saveAsPdfPrinter, 1, true]])
    expect(saveAsPdfPrinter).toBe('Microsoft Print to PDF')
  })
})

describe('the printer listing a label is made for', { timeout: slow }, () => {
  afterEach(() => vi.useRealTimers())

  it('serves the labels of the next two seconds, and a failed one serves none', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.advanceTimersByTime(2000)
    let fails = false
    shell.uninstall()
    shell = installFakeShell({
      commands: {
        print_pdf: () => answer,
        list_printers: () => {
          if (fails) throw new Error('the spooler is gone')
          return { status: 'success', data: [{ name: 'Zebra-4x6', systemName: 'Zebra-4x6', isDefault: true }] }
        },
      },
    })
    const asked = () => shell.commandsCalled('list_printers').length
    await Promise.all([printLabel(createTestLabel()), printLabel(createTestLabel())])
    await printLabel(createTestLabel())
    expect(asked()).toBe(1)
    vi.advanceTimersByTime(2000)
    fails = true
    await printLabel(createTestLabel())
    await printLabel(createTestLabel())
    expect([asked(), printed().length]).toEqual([3, 5])
  })
})
