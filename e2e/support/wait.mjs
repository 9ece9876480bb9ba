// Bounded polling: every wait in the suite ends, with a message saying what never happened.
import { setTimeout as sleep } from 'node:timers/promises';

// What a peer, a server or the app needs to come up on a busy machine.
export const STARTUP_TIMEOUT = 60_000;

export async function waitFor(what, probe, { timeout = 10_000, interval = 50 } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    last = await probeOnce(probe);
    if (last) return last;
    if (Date.now() >= deadline) throw new Error(`timed out after ${timeout} ms waiting for ${what}`);
    await sleep(interval);
  }
}

// An element the page drew again between WebDriver's find and its handle is
// stale: the page is still changing, so the probe is asked again.
async function probeOnce(probe) {
  try {
    return await probe();
  } catch (error) {
    if (error?.name === 'StaleElementReferenceError') return undefined;
    throw error;
  }
}

// Resolves with the promise's value, or rejects once `ms` have passed.
export async function within(ms, what, promise) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out after ${ms} ms waiting for ${what}`)), ms);
  });
  try {
    return await Promise.race([promise, timeout]);
  } finally {
    clearTimeout(timer);
  }
}
