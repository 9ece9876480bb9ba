// Bounded polling: every wait in the suite ends, with a message saying what never happened.
import { setTimeout as sleep } from 'node:timers/promises';

// What a peer, a server or the app needs to come up on a busy machine.
export const STARTUP_TIMEOUT = 60_000;

export async function waitFor(what, probe, { timeout = 10_000, interval = 50 } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    last = await probe();
    if (last) return last;
    if (Date.now() >= deadline) throw new Error(`timed out after ${timeout} ms waiting for ${what}`);
    await sleep(interval);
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
