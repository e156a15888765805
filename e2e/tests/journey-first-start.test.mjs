// Journey: the very first start on a fresh account, before any sound pack is installed.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { findWindow, WINDOW_TITLE } from '../lib/app.mjs';
import { beginJourney, endJourney, sleep } from '../lib/journey.mjs';
import { SILENCE, programSinkInputs } from '../lib/sink-level.mjs';

let journey;

before(async () => {
  journey = await beginJourney();
});

after(async () => {
  if (journey) await endJourney(journey);
});

test('the window opens on the ten categories with "自然" chosen and offers the sound pack', async () => {
  const { page, program } = journey;
  assert.equal(await program.session.title(), WINDOW_TITLE);
  assert.equal(findWindow()?.mapped, true, 'the window is on screen');

  const view = await page.waitFor((v) => v.banner !== null, { what: 'the sound-library banner' });
  assert.deepEqual(
    view.categories.map((c) => c.label),
    ['自然', '雨声', '动物', '城市', '场所', '交通', '物件', '噪声', '音调', '我的声音'],
  );
  assert.deepEqual(view.categories.filter((c) => c.selected).map((c) => c.label), ['自然']);
  assert.equal(view.heading, '自然');
  assert.ok(view.cards.some((card) => card.name === '溪流'), 'the nature sounds are listed');
  assert.deepEqual(view.banner, {
    text: '未检测到音频资源，需要下载后才能播放。',
    button: '下载音频资源',
    buttonEnabled: true,
    progress: [],
    fillWidth: null,
    error: null,
    errorDetail: null,
  });
  assert.deepEqual(view.tracks, []);
});

test('nothing opens the audio device before the first play', async () => {
  const { program, ears, tray } = journey;
  // Let the start settle: the status answer, the restored state, the tray's reports.
  await tray.waitForLabel('播放');
  const quiet = await ears.listen(1500);
  assert.ok(quiet < SILENCE, `the sink stays silent (RMS ${quiet})`);
  assert.deepEqual(programSinkInputs(program.pid), [], 'the program has no stream on the sound server');

  // The first play is what opens it.
  await journey.page.selectCategory('噪声');
  await journey.page.clickSound('白噪声');
  for (let i = 0; i < 50 && programSinkInputs(program.pid).length === 0; i++) await sleep(100);
  assert.equal(programSinkInputs(program.pid).length, 1, 'one stream once something plays');
});
