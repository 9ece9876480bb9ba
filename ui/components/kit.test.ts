import { flushPromises, mount } from '@vue/test-utils'
import { afterEach, describe, expect, it } from 'vitest'
import { defineComponent, h, ref, type Component, type Ref } from 'vue'
import Field from './Field.vue'
import Input from './Input.vue'
import LazySelect from './LazySelect.vue'
import Select from './Select.vue'

afterEach(() => {
  document.body.innerHTML = ''
})

describe('Field and Input', () => {
  it('ties the label to the input and shows a message only when there is one', async () => {
    const text = ref('a')
    const message = ref<string | undefined>(undefined)
    const wrapper = mount(
      defineComponent(
        () => () =>
          h(Field, { label: 'City', for: 'location_city', message: message.value }, () =>
            h(Input, {
              id: 'location_city',
              modelValue: text.value,
              'onUpdate:modelValue': (v: unknown) => (text.value = v as string),
              invalid: !!message.value,
            }),
          ),
      ),
    )
    expect(wrapper.get('label').attributes('for')).toBe('location_city')
    expect(wrapper.find('[role="alert"]').exists()).toBe(false)

    await wrapper.get('input').setValue('<b>Town</b>')
    expect(text.value).toBe('<b>Town</b>')

    message.value = '<i>City is required</i>'
    await flushPromises()
    expect(wrapper.get('[role="alert"]').text()).toBe('<i>City is required</i>')
    expect(wrapper.get('input').attributes('aria-invalid')).toBe('true')
  })
})

// A select of the kit bound to `chosen`, as a screen binds it.
const mountBound = (select: Component, chosen: Ref<string | undefined>, props: Record<string, unknown>) =>
  mount(
    defineComponent(
      () => () =>
        h(select, {
          ...props,
          modelValue: chosen.value,
          'onUpdate:modelValue': (v: unknown) => (chosen.value = v as string),
        }),
    ),
    { attachTo: document.body },
  )

describe('Select', () => {
  it('shows the chosen option and the placeholder before a choice', async () => {
    const chosen = ref<string | undefined>(undefined)
    const options = [
      { value: 'RX', label: 'RX' },
      { value: 'BZQ', label: 'BZQ' },
    ]
    const wrapper = mountBound(Select, chosen, { id: 'libertySearch', options, placeholder: 'Select...' })
    expect(wrapper.get('#libertySearch').text()).toContain('Select...')
    chosen.value = 'BZQ'
    await flushPromises()
    expect(wrapper.get('#libertySearch').text()).toContain('BZQ')
    wrapper.unmount()
  })
})

describe('LazySelect', () => {
  it('stands in with the chosen option until clicked, then opens the select, which changes the choice', async () => {
    const chosen = ref<string | undefined>('3')
    const options = [
      { value: '3', label: 'Same Day' },
      { value: '7', label: 'Next Day' },
    ]
    const wrapper = mountBound(LazySelect, chosen, { id: 'price-A', options })
    const listed = () => [...document.querySelectorAll('[role="option"]')].map((o) => o.textContent?.trim())
    expect([wrapper.get('#price-A').text(), listed()]).toEqual(['Same Day', []])
    await wrapper.get('#price-A').trigger('click')
    await flushPromises()
    expect(listed()).toEqual(['Same Day', 'Next Day'])
    document
      .querySelectorAll('[role="option"]')[1]
      .dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }))
    await flushPromises()
    expect([chosen.value, wrapper.get('#price-A').text()]).toEqual(['7', 'Next Day'])
    wrapper.unmount()
  })
})
