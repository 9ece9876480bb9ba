import { afterEach, describe, expect, it } from 'vitest'
import backendList from '../../src/lib/commands/command_list.cpp?raw'
import { setTransport, type Message } from './bridge'
import * as commands from './commands'
import ownSource from './commands.ts?raw'

const backendNames = [...backendList.matchAll(/\{"([a-z_]+)", RunsOn::/g)].map((m) => m[1])
const camelCase = (name: string) => name.replace(/_([a-z])/g, (_, c: string) => c.toUpperCase())
const exportedInOrder = [...ownSource.matchAll(/^export const (\w+) =/gm)].map((m) => m[1])

afterEach(() => setTransport(null))

describe('the page-side command list', () => {
  it('has one function per backend command, named after it, in the same order', () => {
    expect(backendNames.length).toBeGreaterThan(20)
    expect(exportedInOrder).toEqual(backendNames.map(camelCase))
  })

  it.each(backendNames)('%s: its function sends exactly that command with the arguments given', async (name) => {
    const sent: Message[] = []
    setTransport(async (message) => (sent.push(message), { ok: true, value: 'answer' }))
    const fn = (commands as unknown as Record<string, (args: object) => Promise<unknown>>)[camelCase(name)]
    await expect(fn({ probe: 1 })).resolves.toBe('answer')
    expect(sent).toEqual([{ cmd: name, args: fn.length ? { probe: 1 } : {} }])
  })
})
