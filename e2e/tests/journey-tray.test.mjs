// Journey: living from the tray. The user mutes and unmutes the playing mix, loads a
// preset from the tray's submenu, closes the window (by its button, then by Ctrl+W) and
// brings it back with a click on the icon, and at last quits with Ctrl+Q.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { closeWindow, findWindow } from '../lib/app.mjs';
import { beginJourney, endJourney, sleep, stateOf } from '../lib/journey.mjs';
import { KEYS } from '../lib/window-page.mjs';
import { SILENCE, db } from '../lib/sink-level.mjs';
import { eventually } from '../tools/tray-desktop.mjs';

const PRESETS = [
  { id: 'preset-tone', name: '晚安', tracks: [{ soundId: 'tone_528', volume: 0.5 }], createdAt: 1700000200000, updatedAt: 1700000200000 },
  { id: 'preset-noise', name: '专注', tracks: [{ soundId: 'noise_brown', volume: 0.4 }], createdAt: 1700000100000, updatedAt: 1700000100000 },
];
const TONE_HZ = 528;

let journey;
let playingLevel;

before(async () => {
  journey = await beginJourney({
    state: stateOf({ mix: [{ trackId: 'earlier-white', soundId: 'noise_white', volume: 0.35 }], presets: PRESETS }),
  });
  await journey.tray.waitForLabel('晚安');
});

after(async () => {
  if (journey) await endJourney(journey);
});

test('mute from the tray silences the sink and the item reads "取消静音"; unmute restores the level', async () => {
  const { page, ears, tray } = journey;
  await page.click('.playButton', '播放');
  await page.waitFor((v) => v.playButton === '暂停', { what: 'the mix to play' });
  await tray.waitForLabel('静音');
  await ears.firstWindow((rms) => rms > 0.01, { timeout: 3000, what: 'the mix' });
  playingLevel = await ears.level(800);

  const muted = Date.now();
  await tray.choose('静音');
  await ears.firstSilence({ from: muted, timeout: 2000 });
  await tray.waitForLabel('取消静音');
  const quiet = await ears.listen(500);
  assert.ok(quiet < SILENCE, `muted: RMS ${quiet}`);
  assert.equal((await page.read()).playButton, '暂停', 'muting does not pause');

  const unmuted = Date.now();
  await tray.choose('取消静音');
  await ears.firstWindow((rms) => rms > 0.01, { from: unmuted, timeout: 3000, what: 'the mix again' });
  await tray.waitForLabel('静音');
  const level = await ears.level(800);
  assert.ok(Math.abs(db(level, playingLevel)) < 1, `level ${level.toFixed(4)} against ${playingLevel.toFixed(4)} before muting`);
});

test('a preset chosen in the tray replaces the mix and plays it', async () => {
  const { page, ears, tray } = journey;
  const chosen = Date.now();
  await tray.choose('晚安');
  const view = await page.waitFor((v) => v.tracks.length === 1 && v.tracks[0].name === '纯音 528Hz', { what: 'the preset\'s mix' });
  assert.deepEqual(view.tracks, [{ name: '纯音 528Hz', volume: '50%' }]);
  await page.waitFor((v) => v.playButton === '暂停', { what: 'the preset to play' });
  assert.deepEqual(view.presets.map((preset) => preset.name), ['晚安', '专注'], 'the loaded preset moves to the top');

  // Only the tone is left: a pure 528 Hz sine at 0.5 × 0.6.
  await ears.firstWindow((rms) => rms > 0.05, { from: chosen, timeout: 5000, what: 'the tone' });
  const from = Date.now();
  const level = await ears.level(1000);
  const expected = (0.5 * 0.6) / Math.SQRT2;
  assert.ok(Math.abs(db(level, expected)) < 1, `tone RMS ${level.toFixed(4)} against ${expected.toFixed(4)}`);
  const hz = ears.toneHz(from, from + 1000);
  assert.ok(Math.abs(hz - TONE_HZ) < TONE_HZ * 0.03, `${hz} Hz is the preset's tone and nothing else`);
  await tray.waitForLabel('暂停');
});

test('closing the window hides it; a click on the icon shows it again', async () => {
  const { tray } = journey;
  closeWindow();
  await eventually(async () => findWindow()?.mapped === false, { what: 'the window to hide' });
  await tray.waitForLabel('显示窗口');
  const level = await journey.ears.level(500);
  assert.ok(level > 0.05, 'the mix plays on while the window is hidden');

  await tray.activate();
  await eventually(async () => findWindow()?.mapped === true, { what: 'the window to show' });
  await tray.waitForLabel('隐藏窗口');
});

test('Ctrl+W closes the window as its close button does, from a text field too; Ctrl+Q quits as the tray’s 退出 does', async () => {
  const { page, tray, program } = journey;
  // WebDriver answers keys that hide the window with "no such window": the window they went to is hidden.
  await page.type('.sleepTimerInput', `${KEYS.control}w`).catch((error) => assert.match(error.message, /no such window/));
  await eventually(async () => findWindow()?.mapped === false, { what: 'the window to hide' });
  await tray.waitForLabel('显示窗口');
  assert.equal(await page.session.execute(`return document.querySelector('.sleepTimerInput').value;`), '60');
  await tray.activate();
  await eventually(async () => findWindow()?.mapped === true, { what: 'the window to show' });

  await page.type('.sleepTimerInput', `${KEYS.control}q`).catch(() => {}); // the program may end before WebDriver answers
  const ended = await Promise.race([program.exited, sleep(10_000).then(() => 'still running')]);
  assert.deepEqual(ended, { code: 0, signal: null });
});
