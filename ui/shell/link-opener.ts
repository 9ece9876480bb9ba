// Links meant for outside the app leave the window for the desktop's default
// handler: a primary-button click without Alt or Meta on a link with target
// "_blank", or with Ctrl or Shift held, on an http:, https:, mailto: or tel: address.
import { invoke } from './bridge'

const externalSchemes = ['http:', 'https:', 'mailto:', 'tel:']

function linkOf(event: MouseEvent): HTMLAnchorElement | undefined {
  return event.composedPath().find((node): node is HTMLAnchorElement => node instanceof HTMLAnchorElement)
}

function onClick(event: MouseEvent): void {
  if (event.defaultPrevented || event.button !== 0 || event.altKey || event.metaKey) return
  const link = linkOf(event)
  if (!link || !link.href) return
  if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return
  const url = link.href
  if (!externalSchemes.some((scheme) => url.startsWith(scheme))) return
  event.preventDefault()
  invoke('plugin:opener|open_url', { url }).catch((err: unknown) => console.error(`could not open ${url}`, err))
}

/** Installs the handler on the window (capture phase, ahead of the page's own); returns its removal. */
export function installLinkOpener(target: Window = window): () => void {
  target.addEventListener('click', onClick, true)
  return () => target.removeEventListener('click', onClick, true)
}
