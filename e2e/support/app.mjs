// What the tests know about the app under test, and a fresh home for each launch.
import { mkdtemp, mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set; run the tests through e2e/run`);
  return value;
}

export const APP_BINARY = required('APP_BINARY');
export const ARTIFACTS = required('ARTIFACTS');
export const WINDOW_TITLE = 'Verudoraz Evoruduz';
export const IDENTIFIER = 'com.rerovezavivu.verudoraz-evoruduz';

// Every path the app (and WebKit) derives from the environment points into one temp dir,
// so launches share nothing unless a test hands them the same home.
export async function makeAppHome() {
  const home = await mkdtemp(join(tmpdir(), 've-e2e-home-'));
  const dirs = {
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_STATE_HOME: join(home, 'state'),
    XDG_RUNTIME_DIR: join(home, 'run'),
  };
  for (const dir of Object.values(dirs)) await mkdir(dir, { mode: 0o700 });
  const logFile = join(dirs.XDG_DATA_HOME, IDENTIFIER, 'logs', `${WINDOW_TITLE}.log`);
  return {
    home,
    env: { ...process.env, HOME: home, ...dirs },
    logFile,
    // the app's log; empty until the app has written it
    readLog: () => readFile(logFile, 'utf8').catch((e) => (e.code === 'ENOENT' ? '' : Promise.reject(e))),
    remove: () => rm(home, { recursive: true, force: true }),
  };
}

// A settings file as a finished setup leaves it, with the given pharmacy section
// ({currentSelection, settings}) and any other sections replaced; the secrets belong in
// the credential store.
export async function writeStoredSettings(home, pharmacy, sections = {}) {
  const dataDir = join(home.env.XDG_DATA_HOME, IDENTIFIER);
  await mkdir(dataDir, { recursive: true });
  await writeFile(join(dataDir, 'settings.json'), JSON.stringify({
    settings: {
      pharmacy,
      courier: { apiUrl: 'https://api.localhost:9', apiKey: '' },
      location: {
        address1: '1 Main St', company: 'Rx', suite: '', city: 'Town', state: 'TX', zipCode: '75001',
        contact: 'Ann', phoneNumber: '5550100',
      },
      printer: { selectedPrinter: 'Label', includeDescription: false, includeSpecialInstructions: false },
      ...sections,
    },
    previousVersion: '1.0.7',
  }));
}
