// Journey: one master volume, whoever sets it. The window's slider and its speaker, the
// tray's mute item and the desktop's media controls all move the same volume: what one
// sets, the others read back and the sink carries. A mute chosen in the tray survives a
// restart, and the window shows it and leads out of it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { KEYS } from '../lib/window-page.mjs';
import { beginJourney, endJourney, restartProgram, stateOf } from '../lib/journey.mjs';
import { playerctl } from '../lib/media-player.mjs';
import { db } from '../lib/sink-level.mjs';
import { eventually } from '../tools/tray-desktop.mjs';

const TONE = { soundId: 'tone_528', volume: 0.5 };
// A sine's RMS is its amplitude over √2: the track's volume times the master volume.
const toneRms = (master) => (TONE.volume * master) / Math.SQRT2;

let journey;

before(async () => {
  journey = await beginJourney({ state: stateOf({ mix: [{ trackId: 'tone', ...TONE }] }) });
  await journey.tray.waitForLabel('静音');
});

after(async () => {
  if (journey) await endJourney(journey);
});

/** What the window's master volume shows: its value text and whether its speaker reads muted. */
const masterShown = () =>
  journey.program.session.execute(`
    const row = document.querySelector('.masterVolume');
    return { value: row.querySelector('.masterVolumeValue').textContent, muted: row.querySelector('.masterMute').getAttribute('aria-pressed') === 'true' };`);
const waitForMaster = (value) =>
  eventually(async () => (await masterShown()).value === value, { what: `the window's master volume to read ${value}` });
const waitForMediaVolume = (volume) =>
  eventually(async () => Number(playerctl('volume')) === volume, { what: `the media controls to read ${volume}` });
/** Waits for the sink to carry the tone at this master volume, within 1 dB. */
async function hearTone(master, since) {
  const { ears } = journey;
  await ears.firstWindow((rms) => Math.abs(db(rms, toneRms(master))) < 2, { from: since, timeout: 3000, what: `the tone at ${master}` });
  const level = await ears.level(600);
  assert.ok(Math.abs(db(level, toneRms(master))) < 1, `tone RMS ${level.toFixed(4)} against ${toneRms(master).toFixed(4)}`);
}

test('the window’s slider sets the volume the media controls read and the sink carries', async () => {
  const { page } = journey;
  await page.click('.playButton', '播放');
  await page.waitFor((view) => view.playButton === '暂停', { what: 'the mix to play' });
  const set = Date.now();
  await page.type('input.volumeSlider[aria-label="总音量"]', KEYS.home + KEYS.right.repeat(30));
  await waitForMaster('30%');
  await waitForMediaVolume(0.3);
  await hearTone(0.3, set);
});

test('muted in the window, the tray offers to unmute; unmuted from the tray, the window shows the volume again', async () => {
  const { page, tray, ears } = journey;
  const muted = Date.now();
  await page.click('.masterMute');
  await ears.firstSilence({ from: muted, timeout: 2000 });
  assert.deepEqual(await masterShown(), { value: '静音', muted: true });
  await tray.waitForLabel('取消静音');
  await waitForMediaVolume(0);
  assert.equal((await page.read()).playButton, '暂停', 'muting does not pause');

  const unmuted = Date.now();
  await tray.choose('取消静音');
  await waitForMaster('30%');
  await hearTone(0.3, unmuted);
});

test('muted from the tray, the window’s speaker unmutes to the volume before, as the tray would', async () => {
  const { page, tray, ears } = journey;
  const muted = Date.now();
  await tray.choose('静音');
  await waitForMaster('静音');
  await ears.firstSilence({ from: muted, timeout: 2000 });
  const unmuted = Date.now();
  await page.click('.masterMute');
  await waitForMaster('30%');
  await tray.waitForLabel('静音');
  await hearTone(0.3, unmuted);
});

test('the media controls’ volume shows on the window’s slider', async () => {
  playerctl('volume', '0.45');
  await waitForMaster('45%');
  const slider = await journey.program.session.execute(`return document.querySelector('.masterVolume .volumeSlider').value;`);
  assert.equal(slider, '0.45');
});

test('a tray mute kept over a restart shows in the window, and its speaker leads out of it', async () => {
  const { tray } = journey;
  await tray.choose('静音');
  await waitForMaster('静音');
  // The store is written a moment after the change.
  await new Promise((ok) => setTimeout(ok, 1000));
  await restartProgram(journey);
  await journey.page.waitFor((view) => view.tracks.length === 1, { what: 'the restored mix' });
  assert.deepEqual(await masterShown(), { value: '静音', muted: true });
  await tray.waitForLabel('取消静音');

  await journey.page.click('.playButton', '播放');
  await journey.page.waitFor((view) => view.playButton === '暂停', { what: 'the mix to play' });
  const unmuted = Date.now();
  await journey.page.click('.masterMute');
  // Nothing audible is known from before the restart: back to 0.6, as the tray's own unmute.
  await waitForMaster('60%');
  await tray.waitForLabel('静音');
  await hearTone(0.6, unmuted);
});
