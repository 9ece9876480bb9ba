// How the board benchmarks time a keystroke of the search box, as page source to put
// at the head of a script run in the window. A key is given as a frame begins, so that
// frame lays out and paints what the page made of it, and a task queued then runs only
// once the frame is done: no vsync wait is counted. (Not a message port's task: WebKit
// fetches a port's messages from its network process, and that round trip would be
// counted too, long whenever the machine is busy.)
export const TIMED_KEY = `
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  const settled = () => new Promise((r) => setTimeout(r));
  async function timedKey(box, ch) {
    await frame();
    const started = performance.now();
    box.value += ch;
    box.dispatchEvent(new Event('input', { bubbles: true }));
    await settled();
    document.body.getBoundingClientRect();
    return performance.now() - started;
  }
  function clearBox(box) {
    box.value = '';
    box.dispatchEvent(new Event('input', { bubbles: true }));
  }`;
