// Resolves once the page has drawn its first frame (and that frame's task is done).
let drawn: Promise<void> | undefined

export function afterFirstFrame(): Promise<void> {
  drawn ??= new Promise((done) => requestAnimationFrame(() => setTimeout(done)))
  return drawn
}
