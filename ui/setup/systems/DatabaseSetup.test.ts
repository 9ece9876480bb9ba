import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import Select from '../../components/Select.vue'
import * as m from '../../settings/model'
import { installFakeShell, type FakeShell, type Handlers } from '../../shell/testing/fake-shell'
import DatabaseSetup from './DatabaseSetup.vue'
import LibertySetup from './LibertySetup.vue'
import { tableListQuery } from './table-listing'

let shell: FakeShell | undefined
let hosts = 0

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {})
})

afterEach(() => {
  shell?.uninstall()
  vi.restoreAllMocks()
  vi.useRealTimers()
  document.body.innerHTML = ''
})

type Handler = (args: Record<string, unknown>) => unknown

const tableRows = [
  {
    TABLE_SCHEMA: 'dbo',
    TABLE_NAME: 'Patients',
    TABLE_TYPE: 'BASE TABLE',
    COLUMNS: '["RxNo","First Name","LastName","Zip, Code"]',
  },
  { TABLE_SCHEMA: 'sales', TABLE_NAME: 'Patients', TABLE_TYPE: 'VIEW', COLUMNS: '["Reference_No","TrackNum"]' },
  { TABLE_SCHEMA: 'odd]schema', TABLE_NAME: 'a.b', TABLE_TYPE: 'BASE TABLE', COLUMNS: '["x"]' },
]

// Each test its own server address: the page keeps one connection per configuration for the program's life.
function connection(): m.DbConfig {
  return {
    ...m.defaultDbConfig(),
    host: `sql${++hosts}.localhost`,
    database: 'rx',
    username: 'sa',
    password: 'Secret-1',
  }
}

function mountPage(commands: Handlers, page: typeof DatabaseSetup | typeof LibertySetup = DatabaseSetup) {
  shell = installFakeShell({
    commands: {
      db_connect: () => ({ status: 'success', data: `id-${hosts}` }),
      db_select: () => ({ status: 'success', data: tableRows }),
      ...commands,
    },
  })
  const settings =
    page === DatabaseSetup
      ? { ...m.defaultDatabaseSettings(), database: connection() }
      : { ...m.defaultLibertySettings(), database: connection() }
  const wrapper = mount(page as typeof DatabaseSetup, { props: { settings: settings as m.DatabasePharmacySettings } })
  const press = async (id: string) => {
    await wrapper.get(`#${id}`).trigger('click')
    await flushPromises()
  }
  const line = (id: string) => (wrapper.find(`#${id}`).exists() ? wrapper.get(`#${id}`).text() : '')
  return { wrapper, settings: settings as m.DatabasePharmacySettings, press, line }
}

describe('connection test', () => {
  it('sends the whole connection and shows its own notice for 3 s', async () => {
    vi.useFakeTimers()
    const { settings, press, line } = mountPage(
      { test_db_connection: () => ({ status: 'success', data: 'Connection successful! Server: X' }) },
      LibertySetup,
    )
    await press('db_test')
    expect(shell!.commandsCalled('test_db_connection').map((c) => c.args)).toEqual([
      { config: { ...settings.database } },
    ])
    expect(line('db_test_status')).toBe('Connection successful')
    vi.advanceTimersByTime(3000)
    await flushPromises()
    expect(line('db_test_status')).toBe('')
  })

  it.each([
    [
      'the backend’s text',
      () => ({
        status: 'error',
        error: { type: 'connection', message: 'TCP error: Connection refused (os error 111)' },
      }),
      'TCP error: Connection refused (os error 111)',
    ],
    [
      '"Unknown error" for a refused call',
      () => {
        throw 'invalid args `config`: port'
      },
      'Unknown error',
    ],
  ])('a failure shows %s and stays', async (_, answer, shown) => {
    const { press, line, wrapper } = mountPage({ test_db_connection: answer as Handler }, LibertySetup)
    await press('db_test')
    expect(line('db_test_status')).toBe(shown)
    expect(wrapper.find('#db_apply').exists()).toBe(false)
  })
})

describe('custom database tables', () => {
  it('lists the tables with their schemas when the page opens, and a chosen table maps its columns', async () => {
    const { wrapper, settings } = mountPage({})
    await flushPromises()
    expect(shell!.commandsCalled('db_select').map((c) => c.args)).toEqual([
      { id: `id-${hosts}`, query: tableListQuery, values: [] },
    ])
    expect(settings.availableTables).toEqual([
      { tableName: '[dbo].[Patients]', columns: ['RxNo', 'First Name', 'LastName', 'Zip, Code'] },
      { tableName: '[sales].[Patients]', columns: ['Reference_No', 'TrackNum'] },
      { tableName: '[odd]]schema].[a.b]', columns: ['x'] },
    ])
    const selects = wrapper.findAllComponents(Select)
    const byId = (id: string) => selects.find((s) => s.props('id') === id)!
    expect(byId('selectedTable').props('options')).toEqual([
      { value: '[dbo].[Patients]', label: 'dbo.Patients' },
      { value: '[sales].[Patients]', label: 'sales.Patients' },
      { value: '[odd]]schema].[a.b]', label: 'odd]schema.a.b' },
    ])
    expect(byId('firstName').props('disabled')).toBe(true)

    byId('selectedTable').vm.$emit('update:modelValue', '[dbo].[Patients]')
    byId('selectedInsertTable').vm.$emit('update:modelValue', '[sales].[Patients]')
    await flushPromises()
    expect(settings.selectedSearchTable).toMatchObject({
      tableName: '[dbo].[Patients]',
      firstName: 'First Name',
      lastName: 'LastName',
      zipcode: 'Zip, Code',
    })
    expect(settings.selectedInsertTable).toMatchObject({
      tableName: '[sales].[Patients]',
      referenceNumber: 'Reference_No',
      trackingNumber: 'TrackNum',
    })
    expect(byId('firstName').props()).toMatchObject({
      disabled: false,
      options: expect.arrayContaining([{ value: 'Zip, Code', label: 'Zip, Code' }]),
    })
  })

  it('a database that cannot be reached when the page opens is only logged', async () => {
    const { settings, line } = mountPage({
      db_connect: () => ({ status: 'error', error: { type: 'connection', message: 'TCP error: refused' } }),
    })
    await flushPromises()
    expect(settings.availableTables).toEqual([])
    expect(line('db_apply_status')).toBe('')
    expect(console.error).toHaveBeenCalledWith(expect.any(String), {
      type: 'connection',
      message: 'TCP error: refused',
    })
  })

  it('registers one connection per configuration, however often the tables are listed', async () => {
    const { settings, press, line } = mountPage({})
    await press('db_apply')
    await press('db_apply')
    expect(line('db_apply_status')).toBe('Applied')
    expect(shell!.commandsCalled('db_connect')).toHaveLength(1)
    expect(shell!.commandsCalled('db_select')).toHaveLength(3)
    settings.database.password = 'Secret-2'
    await press('db_apply')
    expect(shell!.commandsCalled('db_connect').map((c) => (c.args.config as m.DbConfig).password)).toEqual([
      'Secret-1',
      'Secret-2',
    ])
  })

  it('Apply takes a failed test’s message away, and its own failure keeps the list', async () => {
    let listing: Handler = () => ({ status: 'success', data: [] })
    const { settings, press, line } = mountPage({
      test_db_connection: () => ({ status: 'error', error: { type: 'authentication', message: 'Auth failed: login' } }),
      db_select: (args) => listing(args),
    })
    await press('db_test')
    await press('db_apply')
    expect([line('db_test_status'), line('db_apply_status'), settings.availableTables]).toEqual(['', 'Applied', []])

    settings.availableTables = [{ tableName: '[dbo].[Kept]', columns: ['a'] }]
    listing = () => ({ status: 'error', error: { type: 'query', message: "Query failed: Invalid object name 'x'" } })
    await press('db_apply')
    expect(line('db_apply_status')).toBe("Query failed: Invalid object name 'x'")
    expect(settings.availableTables).toEqual([{ tableName: '[dbo].[Kept]', columns: ['a'] }])
  })
})
