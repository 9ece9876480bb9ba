import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { DownloadEvent } from '../updater'
import AppUpdateView from './AppUpdateView.vue'
import UpdateIndicator from './UpdateIndicator.vue'
import { resetUpdateChecker, useUpdateChecker } from './update-checker'
import { scriptedHandle, scriptedUpdater, sized } from './testing'

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => {
  resetUpdateChecker()
  document.body.innerHTML = ''
  vi.restoreAllMocks()
})

const body = () => document.body.textContent?.replace(/\s+/g, ' ') ?? ''

describe('update-indicator', () => {
  it('draws nothing until an update is known, then walks from "Update Now" to "Restart Now"', async () => {
    let finish!: () => void
    const handle = scriptedHandle('1.0.8')
    handle.download = (onEvent) =>
      new Promise<void>((resolve) => {
        onEvent({ event: 'Started', data: { contentLength: 400 } })
        onEvent({ event: 'Progress', data: { chunkLength: 101 } })
        finish = () => {
          onEvent({ event: 'Progress', data: { chunkLength: 299 } })
          onEvent({ event: 'Finished' })
          resolve()
        }
      })
    resetUpdateChecker(scriptedUpdater([handle]))
    const wrapper = mount(UpdateIndicator, { attachTo: document.body })
    expect(wrapper.find('button').exists()).toBe(false)

    await useUpdateChecker().checkForUpdates()
    await flushPromises()
    const trigger = wrapper.get('button[aria-label="Update available"]')
    expect(trigger.find('.animate-pulse').exists()).toBe(true)
    await trigger.trigger('click')
    await flushPromises()
    expect(body()).toContain('Update Available')
    expect(body()).toContain('Version 1.0.8 is available (current: 1.0.7)')

    const updateNow = [...document.querySelectorAll('button')].find((b) => b.textContent?.includes('Update Now'))!
    updateNow.click()
    await flushPromises()
    expect(body()).toContain('Downloading Update...')
    expect(body()).toContain('25% complete')
    const busy = [...document.querySelectorAll('button')].find((b) => b.textContent?.includes('Downloading...'))!
    expect(busy.disabled).toBe(true)
    expect(trigger.find('.animate-pulse').exists()).toBe(false)

    finish()
    await flushPromises()
    expect(body()).toContain('Ready to Update')
    const restart = [...document.querySelectorAll('button')].find((b) => b.textContent?.includes('Restart Now'))!
    restart.click()
    await flushPromises()
    expect(handle.installs).toBe(1)
    wrapper.unmount()
  })

  it.each([
    [
      'a download of unknown size',
      [
        { event: 'Started', data: {} },
        { event: 'Progress', data: { chunkLength: 3 * 1024 } },
      ],
      undefined,
      ['Downloading Update...', '3.0 kB received'],
      ['NaN', 'Infinity', '% complete'],
    ],
    [
      'a refused package',
      [],
      'The downloaded update was refused and deleted: the package is signed with another key.',
      ['Update Error', 'signed with another key'],
      ['Update Now', 'Restart Now', 'Downloading...'],
    ],
  ] as const)('%s', async (_, events, failWith, shown, hidden) => {
    const handle = scriptedHandle('1.0.8', { events: [...events] as DownloadEvent[], failWith })
    if (!failWith) {
      const replay = handle.download
      handle.download = (onEvent) => replay(onEvent).then(() => new Promise<void>(() => {}))
    }
    resetUpdateChecker(scriptedUpdater([handle]))
    const wrapper = mount(UpdateIndicator, { attachTo: document.body })
    await useUpdateChecker().checkForUpdates()
    void useUpdateChecker().downloadUpdate()
    await flushPromises()
    await wrapper.get('button[aria-label="Update available"]').trigger('click')
    await flushPromises()
    for (const text of shown) expect(body()).toContain(text)
    for (const text of hidden) expect(body()).not.toContain(text)
    wrapper.unmount()
  })
})

describe('AppUpdateView', () => {
  it('shows the version, checks on request and offers the download, then the install', async () => {
    let answer!: (v: unknown) => void
    const handle = scriptedHandle('1.0.8', { events: sized(10, [10]) })
    const updater = scriptedUpdater([() => new Promise<never>((r) => (answer = r as (v: unknown) => void))])
    resetUpdateChecker(updater)
    const wrapper = mount(AppUpdateView, { props: { version: '1.0.7' } })
    expect(wrapper.text()).toContain('Application Updates')
    expect(wrapper.text()).toContain('Current Version1.0.7')
    expect(wrapper.find('[data-new-update]').exists()).toBe(false)

    const check = wrapper.get('button')
    await check.trigger('click')
    expect(check.text()).toBe('Checking for Updates...')
    expect(check.attributes('disabled')).toBeDefined()
    answer(handle)
    await flushPromises()
    expect(check.text()).toBe('Check for Updates')

    const green = wrapper.get('[data-new-update] button')
    expect(green.text()).toBe('Download 1.0.8')
    await green.trigger('click')
    await flushPromises()
    expect(handle.downloads).toBe(1)
    expect(green.text()).toBe('Restart and Install')
    await green.trigger('click')
    expect(handle.installs).toBe(1)
  })

  it('after a failed check shows only the card, with the button enabled again', async () => {
    resetUpdateChecker(scriptedUpdater([new Error('Could not reach the update server: timeout')]))
    const wrapper = mount(AppUpdateView, { props: { version: '1.0.7' } })
    await wrapper.get('button').trigger('click')
    await flushPromises()
    expect(wrapper.find('[data-new-update]').exists()).toBe(false)
    expect(wrapper.get('button').attributes('disabled')).toBeUndefined()
    expect(wrapper.text()).not.toContain('Could not reach')
  })
})
