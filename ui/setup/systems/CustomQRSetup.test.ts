import { flushPromises, mount } from '@vue/test-utils'
import { describe, expect, it } from 'vitest'
import * as m from '../../settings/model'
import { checkPharmacy } from './pharmacy-rules'
import CustomQRSetup from './CustomQRSetup.vue'

const positionIds = [...m.customQRPositionFields]

describe('Custom QR page', () => {
  it('opens fresh with the pipe, twelve empty positions and no detailed log', async () => {
    const wrapper = mount(CustomQRSetup, { props: { settings: m.defaultCustomQRSettings() }, attachTo: document.body })
    await flushPromises()
    expect(wrapper.get('#delimiterSelect').text()).toBe('Pipe (|)')
    expect(positionIds.map((id) => (wrapper.get(`#${id}`).element as HTMLInputElement).value)).toEqual(
      Array(12).fill(''),
    )
    expect(wrapper.get('#verboseLogging').attributes('data-state')).toBe('unchecked')
    wrapper.unmount()
  })

  // What the user types, as the page stores it, then the wizard's check of it.
  it.each([
    [{ firstNamePosition: '2', phonePosition: '2' }, ['firstNamePosition', 'phonePosition']],
    [
      { firstNamePosition: '2', phonePosition: '2', uniqueIdentifierPosition: '2' },
      ['firstNamePosition', 'phonePosition', 'uniqueIdentifierPosition'],
    ],
    [{ firstNamePosition: '0', phonePosition: '0' }, []],
    [{ firstNamePosition: '', phonePosition: '' }, []],
    [{ firstNamePosition: '3', lastNamePosition: '4', fullNamePosition: '5' }, []],
  ])('typing %j marks %j "Duplicate position"', async (typed, marked) => {
    const settings: m.CustomQRPharmacySettings = {
      ...m.defaultCustomQRSettings(),
      firstNamePosition: 7,
      phonePosition: 7,
    }
    const wrapper = mount(CustomQRSetup, { props: { settings, errors: {} } })
    for (const [id, text] of Object.entries(typed)) await wrapper.get(`#${id}`).setValue(text)
    const errors = {}
    checkPharmacy({ currentSelection: 'CustomQR', settings }, errors)
    expect(Object.keys(errors).sort()).toEqual(marked)

    await wrapper.setProps({ errors })
    const shown = positionIds.filter((id) => wrapper.find(`#${id}-message`).exists())
    expect(shown.sort()).toEqual(marked)
    for (const id of shown) expect(wrapper.get(`#${id}-message`).text()).toBe('Duplicate position')
  })

  it('stores a typed position as a number and an emptied one as empty text', async () => {
    const settings = m.defaultCustomQRSettings()
    const wrapper = mount(CustomQRSetup, { props: { settings } })
    await wrapper.get('#cityPosition').setValue('4')
    await wrapper.get('#zipCodePosition').setValue('6')
    await wrapper.get('#zipCodePosition').setValue('')
    expect(settings).toMatchObject({ cityPosition: 4, zipCodePosition: '' })
  })
})
