// Without a session bus a later start cannot hand over to the running program: it is a
// program of its own. The first one holds the data folder's lock; a second start, plain
// or through a desktop action, says "Sonvale 已在运行" on its error stream and in a dialog
// and ends without touching the store, so what the first one saved stays.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { APP_BINARY, closeWindow, findWindow, homeEnv } from '../lib/app.mjs';
import { beginJourney, endJourney, stateOf, storeText } from '../lib/journey.mjs';
import { eventually } from '../tools/tray-desktop.mjs';

const NO_SESSION_BUS = { DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/sonvale-bus' };
const ALREADY_RUNNING = 'Sonvale 已在运行';
const DIALOG_WIDTH = 320;

let journey;

before(async () => {
  const mix = [{ trackId: 'tone', soundId: 'tone_432', volume: 0.3 }];
  journey = await beginJourney({ state: stateOf({ mix }), tray: false, ears: false, env: NO_SESSION_BUS });
});

after(async () => {
  if (journey) await endJourney(journey);
});

/** Starts the program again in the same home, without a session bus; {ended} resolves with its exit and error stream. */
function startBeside(home, args) {
  const child = spawn(APP_BINARY, args, { env: { ...process.env, ...homeEnv(home), ...NO_SESSION_BUS }, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (data) => (stderr += data));
  const ended = new Promise((ok) => child.once('exit', (code, signal) => ok({ code, signal, stderr })));
  return { child, ended };
}

test('a second start says the program runs, in a dialog and on its error stream, and leaves the store alone', async (t) => {
  const { page, dataDir, home, program } = journey;
  await page.savePreset('晚间');
  await eventually(async () => storeText(dataDir).includes('晚间'), { what: 'the preset to be stored' });
  const stored = storeText(dataDir);

  for (const args of [[], ['--play-pause']]) {
    const second = startBeside(home, args);
    try {
      await eventually(async () => findWindow(ALREADY_RUNNING)?.mapped === true, { what: `the dialog of a start with ${JSON.stringify(args)}` });
      // Wide enough for its title bar to show the title whole.
      assert.ok(findWindow(ALREADY_RUNNING).width >= DIALOG_WIDTH, `the dialog is ${findWindow(ALREADY_RUNNING).width} px wide`);
      closeWindow(ALREADY_RUNNING);
      const { code, signal, stderr } = await second.ended;
      t.diagnostic(stderr.trim());
      assert.deepEqual({ code, signal }, { code: 1, signal: null });
      assert.ok(stderr.includes(`sonvale: ${ALREADY_RUNNING}`), stderr);
    } finally {
      second.child.kill('SIGKILL');
    }
    assert.equal(storeText(dataDir), stored);
    assert.ok(program.running);
  }

  // The first program goes on keeping its store.
  await page.savePreset('清晨');
  await eventually(async () => storeText(dataDir).includes('清晨'), { what: 'the second preset to be stored' });
});
