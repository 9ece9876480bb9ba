import { afterEach, describe, expect, it } from 'vitest'
import { defaultScriptProSettings, type ScriptProDatabaseSettings } from '../settings/model'
import type { SFTPError } from '../shell/command-records'
import { installFakeShell } from '../shell/testing/fake-shell'
import { recordToasts } from '../shell/testing/toasts'
import type { ShipmentInfo } from './plugin'
import { ScriptProPlugin, scriptProCustomer } from './script-pro'
import { logLines } from './testing/sql-adapter-fixtures'

let shell: ReturnType<typeof installFakeShell> | undefined
afterEach(() => shell?.uninstall())

const PASSWORD = 'pw-Zq81-unique'
const settings = (password = PASSWORD): ScriptProDatabaseSettings => ({
  ...defaultScriptProSettings(),
  server: { serverHost: 'sftp.example.com', port: 22, username: 'rx', password },
  folderPath: '/inbox',
  verboseLogging: true,
})
const SCAN = ' B-77 ~ Mary  Ann   Smith ~ 9 Elm St ~Springfield~IL~62704~2175550100~m@example.com~1~extra'
const shipment = (order: Record<string, unknown> = {}): ShipmentInfo => ({
  serviceType: 'Next Day',
  order: {
    TrackingNumber: 'LUMO0001234',
    TotalCost: 12.5,
    CollectionArrivalWindow: { EarliestTime: '2026-01-05T09:00:00' },
    ...order,
  },
  extra: [],
})

type Upload = { connectionId: string; data: unknown[] }
const envelope = (answer: string | SFTPError) =>
  typeof answer === 'string' ? { status: 'success', data: answer } : { status: 'error', error: answer }

/** Each connect answers the next id (or error); each upload the next answer, then success. */
function sftpServer(connects: Array<string | SFTPError> = ['c1'], uploads: Array<string | SFTPError> = []) {
  const connected: unknown[] = []
  const sent: Upload[] = []
  shell = installFakeShell({
    commands: {
      sftp_connect: (args) => (connected.push(args.config), envelope(connects.shift() ?? 'c-next')),
      send_csv_to_sftp: (args) => (
        sent.push(args as Upload),
        envelope(uploads.shift() ?? '/inbox/ShippingStatus_1.csv')
      ),
      test_sftp_connection: () =>
        envelope({ type: 'tcp', message: { type: 'connection', message: 'Connection refused' } }),
    },
  })
  return { connected, sent }
}

describe('ScriptPro scan', () => {
  it('reads the fields by position, trimmed; the name splits into first and the rest', () => {
    expect(scriptProCustomer(SCAN)).toEqual({
      firstName: 'Mary',
      lastName: 'Ann Smith',
      address: '9 Elm St',
      city: 'Springfield',
      state: 'IL',
      zipCode: '62704',
      phone: '2175550100',
      email: 'm@example.com',
      company: '',
      searchedValue: SCAN,
    })
  })

  it.each([
    ['no "~" at all', 'B-77', { firstName: '', lastName: '', address: '' }],
    [
      'a one-word name and missing fields',
      'B~Cher~1 Main',
      { firstName: 'Cher', lastName: '', address: '1 Main', zipCode: '' },
    ],
  ])('%s still gives a customer', (_case, scan, fields) => {
    expect(scriptProCustomer(scan)).toMatchObject({ ...fields, searchedValue: scan })
  })
})

describe('ScriptPro initialisation', () => {
  it('connects when the server is complete and reuses that connection while the server is unchanged', async () => {
    const { connected } = sftpServer(['c1', 'c2'])
    const toasts = recordToasts()
    const plugin = new ScriptProPlugin()
    for (const s of [settings(), settings()]) {
      await plugin.cleanup()
      expect(await plugin.initialize(s, {} as never)).toEqual({ status: 'success', data: undefined })
    }
    expect(connected).toHaveLength(1)
    await plugin.initialize(settings('changed'), {} as never)
    expect(connected).toHaveLength(2)
    expect(toasts()).toEqual(Array(3).fill(['info', 'Connected to SFTP server']))
  })

  it('with an empty password connects only at the first write-back, and reports the refusal there', async () => {
    const { connected, sent } = sftpServer([
      { type: 'tcp', message: { type: 'connection', message: 'Connection refused' } },
    ])
    const plugin = new ScriptProPlugin()
    await plugin.initialize(settings(''), {} as never)
    expect(connected).toEqual([])
    expect(await plugin.afterShipmentCreated(shipment(), scriptProCustomer(SCAN))).toEqual({
      status: 'error',
      error: { type: 'connection', message: 'Failed to connect to SFTP server: Connection refused' },
    })
    expect(sent).toEqual([])
  })

  it('still initialises when the connection fails, with an error toast', async () => {
    sftpServer([{ type: 'authentication', message: 'Authentication failed' }])
    const toasts = recordToasts()
    expect(await new ScriptProPlugin().initialize(settings(), {} as never)).toEqual({
      status: 'success',
      data: undefined,
    })
    expect(toasts()).toEqual([['error', 'Failed to connect to SFTP server.']])
  })

  it('validateSettings answers the nested text of a TCP failure', async () => {
    sftpServer()
    expect(await new ScriptProPlugin().validateSettings(settings())).toEqual({
      status: 'error',
      error: { type: 'validation', message: 'Connection refused' },
    })
  })

  it('answers "Plugin not initialized" before initialise', async () => {
    const plugin = new ScriptProPlugin()
    const notReady = { status: 'error', error: { type: 'connection', message: 'Plugin not initialized' } }
    expect(await plugin.searchCustomer(SCAN)).toEqual(notReady)
    expect(await plugin.afterShipmentCreated(shipment(), scriptProCustomer(SCAN))).toEqual(notReady)
  })
})

describe('ScriptPro write-back', () => {
  async function writeBack(uploads: Array<string | SFTPError>, order: Record<string, unknown> = {}) {
    const server = sftpServer(['c1', 'c2'], uploads)
    const toasts = recordToasts()
    const plugin = new ScriptProPlugin()
    await plugin.initialize(settings(), {} as never)
    const result = await plugin.afterShipmentCreated(shipment(order), scriptProCustomer(SCAN))
    return { ...server, result, toasts: toasts().filter(([kind]) => kind === 'error') }
  }

  it('uploads one row: the untrimmed batch, carrier "lumo", the searched address', async () => {
    const { sent, result } = await writeBack([], { CollectionArrivalWindow: null })
    expect(result).toEqual({ status: 'success', data: undefined })
    expect(sent).toEqual([
      {
        connectionId: 'c1',
        settings: settings(),
        data: [
          {
            BatchIdentifier: ' B-77 ',
            Carrier: 'lumo',
            Service: 'Next Day',
            TrackingNumber: 'LUMO0001234',
            ShippingCharges: 12.5,
            ShipmentDate: '',
            ShippedStreet: '9 Elm St',
            ShippedCity: 'Springfield',
            ShippedState: 'IL',
            ShippedZip: '62704',
          },
        ],
      },
    ])
  })

  it.each([
    [
      'a lost connection is reconnected and retried once',
      [{ type: 'connection', message: 'No active SFTP connection found for id: c1' }],
      ['c1', 'c2'],
      [],
    ],
    [
      'a failed retry is shown, the label still prints',
      [
        { type: 'connection', message: 'Failed to open SFTP subsystem: EOF' },
        { type: 'connection', message: 'Failed to open SFTP subsystem: EOF' },
      ],
      ['c1', 'c2'],
      [['error', 'ScriptPro status upload failed: Failed to open SFTP subsystem: EOF']],
    ],
    [
      'a missing folder is shown at once, not retried',
      [{ type: 'connection', message: 'Failed to create remote file at /inbox/x.csv: no such file' }],
      ['c1'],
      [['error', 'ScriptPro status upload failed: Failed to create remote file at /inbox/x.csv: no such file']],
    ],
  ] as Array<[string, SFTPError[], string[], unknown[]]>)('%s', async (_case, uploads, connections, errors) => {
    const { sent, result, toasts } = await writeBack(uploads)
    expect(result).toEqual({ status: 'success', data: undefined })
    expect(sent.map((u) => u.connectionId)).toEqual(connections)
    expect(toasts).toEqual(errors)
  })

  it('never writes the SFTP password to the log', async () => {
    await writeBack([{ type: 'connection', message: 'Failed to write to remote file: quota' }])
    const log = (await logLines(shell!)).join('\n')
    expect(log).not.toContain(PASSWORD)
  })
})
