import { describe, expect, it } from 'vitest'
import { ref } from 'vue'
import { useRowSlots } from './row-slots'

describe('row slots', () => {
  // [case, drawn before, drawn now, keys now]; the rows before had the keys 0, 1, 2, ...
  it.each<[string, string[], string[], number[]]>([
    ['the first order leaves and the next comes in at the end', ['A', 'B', 'C'], ['B', 'C', 'D'], [1, 2, 0]],
    ['other orders take the rows in the order they were drawn', ['A', 'B', 'C'], ['D', 'E', 'F'], [0, 1, 2]],
    ['an order moving up keeps its row', ['A', 'B', 'C'], ['C', 'A', 'B'], [2, 0, 1]],
    ['a search that narrows keeps the rows of those left', ['A', 'B', 'C', 'D'], ['B', 'D'], [1, 3]],
    ['more rows than before get rows of their own', ['A', 'B'], ['C', 'A', 'D', 'B'], [2, 0, 3, 1]],
    ['an order drawn twice gets two rows', ['A', 'B'], ['A', 'A', 'B'], [0, 2, 1]],
  ])('%s', (_, before, now, keys) => {
    const ids = ref(before)
    const slots = useRowSlots(
      () => ids.value,
      (id) => id,
    )
    expect(slots.value).toEqual(before.map((_, i) => i))
    ids.value = now
    expect(slots.value).toEqual(keys)
  })

  it('a row whose order left and came back is a new one, not its old slot', () => {
    const ids = ref(['A', 'B'])
    const slots = useRowSlots(
      () => ids.value,
      (id) => id,
    )
    expect(slots.value).toEqual([0, 1])
    ids.value = ['B']
    expect(slots.value).toEqual([1])
    ids.value = ['A', 'B']
    expect(new Set(slots.value).size).toBe(2)
    expect(slots.value[1]).toBe(1)
  })
})
