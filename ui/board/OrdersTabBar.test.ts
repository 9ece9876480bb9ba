import { mount } from '@vue/test-utils'
import { afterEach, expect, it } from 'vitest'
import { nextTick, ref } from 'vue'
import OrdersTabBar from './OrdersTabBar.vue'

const tabs = [
  { id: 'newOrders', label: 'New' },
  { id: 'inProgressOrders', label: 'In Progress' },
  { id: 'deliveredOrders', label: 'Delivered' },
  { id: 'canceledOrders', label: 'Canceled' },
]

afterEach(() => (document.body.innerHTML = ''))

// [keys pressed from the New tab, the tab chosen and focused after each]
it.each<[string[], string[]]>([
  [
    ['ArrowRight', 'ArrowRight'],
    ['inProgressOrders', 'deliveredOrders'],
  ],
  [['ArrowLeft'], ['canceledOrders']],
  [
    ['End', 'ArrowRight'],
    ['canceledOrders', 'newOrders'],
  ],
  [
    ['ArrowRight', 'Home'],
    ['inProgressOrders', 'newOrders'],
  ],
  [
    ['a', 'Enter'],
    ['newOrders', 'newOrders'],
  ],
])('%j choose and focus %j, the chosen tab the only one Tab reaches', async (keys, chosen) => {
  const active = ref('newOrders')
  const wrapper = mount(OrdersTabBar, {
    props: { tabs, modelValue: active.value, 'onUpdate:modelValue': (id: string) => (active.value = id) },
    attachTo: document.body,
  })
  const seen: Array<[string, string | undefined]> = []
  for (const key of keys) {
    ;(document.getElementById(`tab-${active.value}`) as HTMLElement).focus()
    await wrapper.find('[role="tablist"]').trigger('keydown', { key })
    await wrapper.setProps({ modelValue: active.value })
    await nextTick()
    seen.push([active.value, document.activeElement?.id])
    const reached = wrapper.findAll('[role="tab"]').filter((t) => t.attributes('tabindex') === '0')
    expect(reached.map((t) => t.attributes('id'))).toEqual([`tab-${active.value}`])
  }
  expect(seen).toEqual(chosen.map((id) => [id, `tab-${id}`]))
  wrapper.unmount()
})
