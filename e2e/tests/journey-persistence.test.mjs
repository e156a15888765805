// Journey: what survives a restart. The user builds a mix of three sounds, sets their
// volumes, saves two presets, quits from the tray and starts the program again.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { beginJourney, endJourney, restartProgram, sleep, storeText } from '../lib/journey.mjs';
import { SILENCE, programSinkInputs } from '../lib/sink-level.mjs';

let journey;
let mixBefore;
let presetsBefore;

before(async () => {
  journey = await beginJourney();
  await journey.tray.waitForLabel('播放');
});

after(async () => {
  if (journey) await endJourney(journey);
});

/** Keys of an object in their stored order, recursively for the document's parts. */
function memberOrder(state) {
  return {
    document: Object.keys(state),
    presets: state.presets.map((preset) => [Object.keys(preset), preset.tracks.map((track) => Object.keys(track))]),
    mix: state.mix.map((entry) => Object.keys(entry)),
  };
}

test('a mix of three sounds at edited volumes and two presets', async () => {
  const { page } = journey;
  await page.selectCategory('噪声');
  await page.clickSound('白噪声');
  await page.clickSound('粉噪声');
  await page.waitFor((v) => v.tracks.length === 2, { what: 'two tracks' });
  await page.setTrackVolume('白噪声', 42);
  await page.setTrackVolume('粉噪声', 27);
  await page.savePreset('两种噪声');

  await page.selectCategory('音调');
  await page.clickSound('纯音 432Hz');
  await page.waitFor((v) => v.tracks.length === 3, { what: 'three tracks' });
  await page.setTrackVolume('纯音 432Hz', 13);
  await page.savePreset('专注');

  const view = await page.read();
  mixBefore = view.tracks;
  presetsBefore = view.presets;
  assert.deepEqual(mixBefore, [
    { name: '纯音 432Hz', volume: '13%' },
    { name: '粉噪声', volume: '27%' },
    { name: '白噪声', volume: '42%' },
  ]);
  assert.deepEqual(presetsBefore, [
    { name: '专注', meta: '3 个声音' },
    { name: '两种噪声', meta: '2 个声音' },
  ]);
  assert.equal(view.playButton, '暂停');
  await journey.tray.waitForLabel('专注');
});

test('quitting from the tray ends the program with exit code 0', async () => {
  // The mix is written a quarter of a second after the last change.
  await sleep(500);
  const { program, tray } = journey;
  await tray.choose('退出');
  const ended = await Promise.race([program.exited, sleep(10_000).then(() => 'still running')]);
  assert.deepEqual(ended, { code: 0, signal: null });
});

test('the store file is valid JSON in the document\'s member order', () => {
  const { state } = JSON.parse(storeText(journey.dataDir));
  assert.deepEqual(memberOrder(state), {
    document: ['version', 'globalVolume', 'presets', 'mix'],
    presets: [
      [['id', 'name', 'tracks', 'createdAt', 'updatedAt'], [['soundId', 'volume'], ['soundId', 'volume'], ['soundId', 'volume']]],
      [['id', 'name', 'tracks', 'createdAt', 'updatedAt'], [['soundId', 'volume'], ['soundId', 'volume']]],
    ],
    mix: [['trackId', 'soundId', 'volume'], ['trackId', 'soundId', 'volume'], ['trackId', 'soundId', 'volume']],
  });
  assert.equal(state.version, 1);
  assert.equal(state.globalVolume, 0.6);
  assert.deepEqual(state.mix.map((entry) => [entry.soundId, entry.volume]), [['tone_432', 0.13], ['noise_pink', 0.27], ['noise_white', 0.42]]);
  assert.deepEqual(state.presets.map((preset) => preset.name), ['专注', '两种噪声']);
  assert.deepEqual(state.presets[1].tracks, [{ soundId: 'noise_pink', volume: 0.27 }, { soundId: 'noise_white', volume: 0.42 }]);
});

test('the next start shows the same mix, paused, and the same presets in the window and the tray', async () => {
  await restartProgram(journey);
  const { page, tray, ears, program } = journey;
  const view = await page.waitFor((v) => v.tracks.length === 3 && v.presets.length === 2, { what: 'the restored state' });
  assert.deepEqual(view.tracks, mixBefore);
  assert.deepEqual(view.presets, presetsBefore);
  assert.equal(view.playButton, '播放');

  await tray.waitForLabel('专注');
  assert.deepEqual(await tray.presetLabels(), ['专注', '两种噪声'], 'the tray lists them newest saved first');
  assert.equal((await tray.labels())[0], '播放');

  const quiet = await ears.listen(1000);
  assert.ok(quiet < SILENCE, `paused: the sink is silent (RMS ${quiet})`);
  assert.deepEqual(programSinkInputs(program.pid), []);
});
