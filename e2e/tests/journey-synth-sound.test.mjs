// Journey: a synthesised sound, which plays without the sound pack. The user clicks
// "白噪声", hears it, pauses it in the window and plays it again from the tray.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { beginJourney, endJourney } from '../lib/journey.mjs';
import { SILENCE, db } from '../lib/sink-level.mjs';

// Recorded at the sink's own rate so the noise keeps its whole band and its level can
// be compared with what the mix asks for.
const SINK_RATE = Number(execFileSync('pactl', ['list', 'short', 'sinks']).toString().match(/sonvale_test\s.*?(\d+)Hz/)[1]);
// Uniform noise in -1..1 has an RMS of 1/√3; the track's default volume is 0.35 and the
// master volume starts at 0.6. When the web engine renders at a higher rate than the
// sink's, resampling drops the top of the band, up to about 1 dB of white noise's level;
// a wrong gain anywhere (0.35 against 0.6, say) is off by more than 4 dB.
const WHITE_NOISE_RMS = (0.35 * 0.6) / Math.sqrt(3);
const LEVEL_TOLERANCE_DB = 1.5;
const audible = (rms) => rms > WHITE_NOISE_RMS / 4;

let journey;
let noiseLevel;

before(async () => {
  journey = await beginJourney({ ears: SINK_RATE });
  await journey.tray.waitForLabel('播放');
});

after(async () => {
  if (journey) await endJourney(journey);
});

test('clicking "白噪声" plays noise at the track\'s level within a second', async (t) => {
  const { page, ears, tray } = journey;
  await page.selectCategory('噪声');
  const clicked = Date.now();
  await page.clickSound('白噪声');
  const heard = await ears.firstWindow(audible, { from: clicked, timeout: 3000, what: 'noise' });
  t.diagnostic(`noise after ${heard - clicked} ms`);
  assert.ok(heard - clicked < 1000, `noise after ${heard - clicked} ms`);

  const view = await page.waitFor((v) => v.playButton === '暂停', { what: 'the pause button' });
  assert.deepEqual(view.tracks, [{ name: '白噪声', volume: '35%' }]);
  assert.ok(view.cards.find((card) => card.name === '白噪声').active);
  await tray.waitForLabel('暂停');

  noiseLevel = await ears.level(1000);
  const off = db(noiseLevel, WHITE_NOISE_RMS);
  t.diagnostic(`noise RMS ${noiseLevel.toFixed(4)}, ${off.toFixed(2)} dB from the expected ${WHITE_NOISE_RMS.toFixed(4)}`);
  assert.ok(Math.abs(off) < LEVEL_TOLERANCE_DB, `noise RMS ${noiseLevel.toFixed(4)} is ${off.toFixed(2)} dB from ${WHITE_NOISE_RMS.toFixed(4)}`);
});

test('pausing in the window silences the sink within 200 ms', async (t) => {
  const { page, ears, tray } = journey;
  const clicked = Date.now();
  await page.click('.playButton', '暂停');
  const silent = await ears.firstSilence({ from: clicked, timeout: 2000 });
  t.diagnostic(`silent after ${silent - clicked} ms`);
  assert.ok(silent - clicked <= 200, `silent after ${silent - clicked} ms`);
  await page.waitFor((v) => v.playButton === '播放', { what: 'the play button' });
  await tray.waitForLabel('播放');
  const after = await ears.listen(500);
  assert.ok(after < SILENCE, `stays silent (RMS ${after})`);
});

test('the tray\'s play item plays the mix again at the same level', async () => {
  const { page, ears, tray } = journey;
  const chosen = Date.now();
  await tray.choose('播放');
  const heard = await ears.firstWindow(audible, { from: chosen, timeout: 3000, what: 'noise' });
  assert.ok(heard - chosen < 1000, `noise after ${heard - chosen} ms`);
  await page.waitFor((v) => v.playButton === '暂停', { what: 'the pause button' });
  await tray.waitForLabel('暂停');
  const level = await ears.level(1000);
  assert.ok(Math.abs(db(level, noiseLevel)) < 1, `level ${level.toFixed(4)} against ${noiseLevel.toFixed(4)} before`);
});
