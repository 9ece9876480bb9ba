import { afterEach, describe, expect, it } from 'vitest'
import backendList from '../../src/commands/page_events.hpp?raw'
import { listenTo, type PageEvent } from './events'
import ownSource from './events.ts?raw'

// Every text the backend's list writes is an event name; every key of PageEvents is one.
const backendNames = [...backendList.matchAll(/"([^"]+)"/g)].map((m) => m[1])
const pageBlock = ownSource.match(/^export type PageEvents = \{\n([^}]*)\}/m)?.[1] ?? ''
const pageNames = [...pageBlock.matchAll(/'([^']+)':/g)].map((m) => m[1])

const unsubscribes: Array<() => void> = []
afterEach(() => unsubscribes.splice(0).forEach((off) => off()))

describe('the page-side event list', () => {
  it('names every backend event, in the same order, and no other', () => {
    expect(backendNames.length).toBeGreaterThan(5)
    expect(pageNames).toEqual(backendNames)
  })

  it.each(backendNames as PageEvent[])('%s: a subscription hears exactly that event', async (name) => {
    const heard: unknown[] = []
    unsubscribes.push(await listenTo(name, (payload) => heard.push(payload)))
    const emit = window.__veEmit!
    emit(`${name}-other`, { wrong: true })
    emit(name, { orderIds: ['A1'] })
    expect(heard).toEqual([{ orderIds: ['A1'] }])
  })
})
