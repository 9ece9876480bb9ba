// Long lists are drawn a page at a time: a backlog of thousands of orders would
// otherwise be laid out in full before the tab appears and at every keystroke.
import { computed, ref, watch, type Ref } from 'vue'

export const pageSize = 25

export function useRenderWindow<T>(items: Ref<T[]>, resetOn: () => unknown) {
  const limit = ref(pageSize)
  watch(resetOn, () => (limit.value = pageSize))
  return {
    shown: computed(() => (items.value.length > limit.value ? items.value.slice(0, limit.value) : items.value)),
    hidden: computed(() => Math.max(0, items.value.length - limit.value)),
    more: () => (limit.value += pageSize),
  }
}
