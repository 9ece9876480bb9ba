// A module's first import in a test run is transformed on the spot, which on a busy
// machine alone outlasts a test's time limit. A file whose tests meet lazily loaded
// screens, or other one-off start-up work, does that work here first, under a hook's
// own generous limit, so each test's limit covers only the test's own work.
import { beforeAll } from 'vitest'

const WARM_UP_LIMIT = 300_000

export function warmUp(...work: Array<() => unknown>) {
  beforeAll(() => Promise.all(work.map((w) => w())), WARM_UP_LIMIT)
}
