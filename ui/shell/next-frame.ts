// Resolves once the page has drawn its next frame and that frame's task is done;
// at start, the first frame: what waits for it does not hold up the first paint.
export function afterNextFrame(): Promise<void> {
  return new Promise((done) => requestAnimationFrame(() => setTimeout(done)))
}
