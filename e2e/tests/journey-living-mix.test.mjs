// Journey: a living mix, heard on the sink. White noise set to "起伏" moves under the
// level it has steady and never above it, and goes on moving with the window closed to
// the tray; set to "时隐时现" it falls silent and comes back. The test build's timescale
// setting plays every move twenty times as fast.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { closeUntilHidden, findWindow } from '../lib/app.mjs';
import { beginJourney, endJourney, sleep, storeText } from '../lib/journey.mjs';
import { SILENCE, db } from '../lib/sink-level.mjs';

const SINK_RATE = Number(execFileSync('pactl', ['list', 'short', 'sinks']).toString().match(/sonvale_test\s.*?(\d+)Hz/)[1]);
const TIMESCALE = 0.05;
const WINDOW_MS = 250;
// A 250 ms window of white noise reads within about 0.1 dB of its level.
const ABOVE_TOLERANCE_DB = 0.5;

let journey;
let steadyLoudest;

before(async () => {
  journey = await beginJourney({ ears: SINK_RATE, env: { SONVALE_VARIATION_TIMESCALE: String(TIMESCALE) } });
});

after(async () => {
  if (journey) await endJourney(journey);
});

/** The RMS of each 250 ms window heard over the next `ms`. */
async function windows(ms) {
  const from = Date.now();
  await journey.ears.waitUntilHeard(from + ms, ms + 5000);
  return journey.ears.levels(from, from + ms, WINDOW_MS).map((window) => window.rms);
}

/** The level below which a share of the windows lie (a loaded machine may drop a window now and then). */
function percentile(levels, share) {
  const sorted = [...levels].sort((a, b) => a - b);
  return sorted[Math.floor(share * (sorted.length - 1))];
}

const modeButton = () =>
  journey.page.session.execute(`
    const button = document.querySelector('.mixerTrackVariation');
    return { text: button.textContent.trim(), name: button.getAttribute('aria-label'), said: document.querySelector('[role="status"]').textContent };`);

test('white noise set to "起伏" moves under the level it has steady, never above it', async (t) => {
  const { page } = journey;
  await page.selectCategory('噪声');
  await page.clickSound('白噪声');
  await page.waitFor((view) => view.playButton === '暂停', { what: 'the pause button' });
  await sleep(500);
  const steady = await windows(3000);
  steadyLoudest = Math.max(...steady);

  await page.click('.mixerTrackVariation', '恒定');
  const end = Date.now() + 5000;
  let button;
  while ((button = await modeButton()).said !== '白噪声 起伏' && Date.now() < end) await sleep(50);
  assert.deepEqual(button, { text: '起伏', name: '白噪声 起伏', said: '白噪声 起伏' });

  const varying = await windows(20_000);
  const loudest = Math.max(...varying);
  const low = percentile(varying, 0.05);
  t.diagnostic(`steady loudest ${steadyLoudest.toFixed(4)}; varying: loudest ${db(loudest, steadyLoudest).toFixed(2)} dB, 5th percentile ${db(low, steadyLoudest).toFixed(2)} dB`);
  assert.ok(db(loudest, steadyLoudest) < ABOVE_TOLERANCE_DB, `rose ${db(loudest, steadyLoudest).toFixed(2)} dB above steady`);
  assert.ok(db(loudest, low) > 3, `moved only ${db(loudest, low).toFixed(2)} dB`);
  assert.ok(db(low, steadyLoudest) > -13.5, `fell to ${db(low, steadyLoudest).toFixed(2)} dB`);
});

test('the level goes on moving with the window closed to the tray', async () => {
  await closeUntilHidden();
  try {
    // Several refills of what is written ahead (three seconds at this timescale), and
    // some sixteen moves of the swell: over ten seconds, the level stayed within 3 dB
    // about one time in a hundred (one in ten thousand over twenty).
    const hidden = await windows(20_000);
    const spread = db(Math.max(...hidden), percentile(hidden, 0.05));
    assert.ok(spread > 3, `moved only ${spread.toFixed(2)} dB while hidden`);
    assert.ok(db(Math.max(...hidden), steadyLoudest) < ABOVE_TOLERANCE_DB);
  } finally {
    await journey.tray.activate();
    await journey.page.waitFor(() => findWindow()?.mapped, { what: 'the window to show' });
  }
});

test('"时隐时现" falls to silence and comes back, and the mode is stored with the mix', async (t) => {
  const { page, ears } = journey;
  const chosen = Date.now();
  await page.click('.mixerTrackVariation', '起伏');
  // Present first (at most 4.5 s here, after a glide up), then a fade of at most 0.4 s.
  const silent = await ears.firstSilence({ from: chosen, timeout: 10_000 });
  // Away for at most 6 s, then back.
  const back = await ears.firstWindow((rms) => rms > steadyLoudest / 4, { from: silent, timeout: 10_000, what: 'the noise back' });
  t.diagnostic(`silent after ${silent - chosen} ms, back after another ${back - silent} ms`);
  await ears.waitUntilHeard(back + 1000);
  const heard = ears.levels(chosen, back + 1000, WINDOW_MS).map((window) => window.rms);
  assert.ok(db(Math.max(...heard), steadyLoudest) < ABOVE_TOLERANCE_DB);
  assert.ok(heard.some((rms) => rms < SILENCE));

  const { state } = JSON.parse(storeText(journey.dataDir));
  assert.deepEqual(state.mix.map(({ soundId, variation }) => ({ soundId, variation })), [{ soundId: 'noise_white', variation: 'comeAndGo' }]);
});
