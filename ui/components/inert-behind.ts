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
      // Everything beside the list and beside each of its holders, as far up as the body.
      for (let node: Element = shown; node.parentElement && node !== document.body; node = node.parentElement) {
        for (const sibling of node.parentElement.children) {
          if (sibling !== node && sibling instanceof HTMLElement && !sibling.inert && sibling.tagName !== 'SCRIPT')
            made.push(sibling)
        }
      }
      for (const element of made) element.inert = true
    },
    // Once the list is drawn.
    { flush: 'post' },
  )
  onBeforeUnmount(lift)
}
