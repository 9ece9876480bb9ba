// While a select's list is open, the list alone takes input and the page behind it
// is hidden from assistive technology. The page is made inert as well: a control
// hidden that way must not be able to hold the focus. Lifted before the list
// closes, so that the focus can go back to the select.
import { onBeforeUnmount, watch, type Ref } from 'vue'

export function useInertBehind(open: Ref<boolean>, list: Ref<{ $el?: Element } | null | undefined>): void {
  let made: HTMLElement[] = []
  function lift() {
    for (const element of made) element.inert = false
    made = []
  }
  watch(open, (isOpen) => isOpen || lift())
  watch(
    () => list.value?.$el,
    (shown) => {
      lift()
      if (!(shown instanceof Element) || !open.value) return
      made = [...document.body.children].filter(
        (child): child is HTMLElement =>
          child instanceof HTMLElement && !child.contains(shown) && !child.inert && child.tagName !== 'SCRIPT',
      )
      for (const element of made) element.inert = true
    },
    // Once the list is drawn.
    { flush: 'post' },
  )
  onBeforeUnmount(lift)
}
