// The desktop's media controls: real clients (playerctl, gdbus) drive the program's media
// player; what they ask for is heard on the sink, and what they read follows the mix.
// The desktop entry's "播放/暂停" goes through the running program too.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { closeUntilHidden, findWindow } from '../lib/app.mjs';
import { beginJourney, endJourney, stateOf } from '../lib/journey.mjs';
import { BUS_NAME, PropertiesListener, callPlayer, callPlayerRepeatedly, mediaPlayers, playerProperty, playerctl } from '../lib/media-player.mjs';
import { startAgain } from '../lib/program.mjs';
import { SILENCE, db } from '../lib/sink-level.mjs';
import { eventually, sleep } from '../tools/tray-desktop.mjs';

const TONE = { soundId: 'tone_528', volume: 0.5 };
const PRESETS = [{ id: 'preset-night', name: '晚安', tracks: [TONE], createdAt: 1700000200000, updatedAt: 1700000200000 }];
// A sine's RMS is its amplitude over √2: the track's volume times the master volume.
const toneRms = (master) => (TONE.volume * master) / Math.SQRT2;

let journey;
let listener;

const status = () => playerctl('status');
const waitForStatus = (wanted) => eventually(async () => status() === wanted, { what: `status ${wanted}` });
const signalsWith = (text) => listener.signals.filter((line) => line.includes(text));

before(async () => {
  journey = await beginJourney({ state: stateOf({ mix: [{ trackId: 'tone', ...TONE }], presets: PRESETS }) });
  await journey.tray.waitForLabel('晚安');
  listener = new PropertiesListener();
  await waitForStatus('Paused');
});

after(async () => {
  listener?.stop();
  if (journey) await endJourney(journey);
});

test('the player names the program and the mix, with the emblem as art', async () => {
  assert.equal(playerctl('metadata', 'xesam:title'), 'Sonvale 环境音');
  assert.match(playerctl('metadata', 'mpris:artUrl'), /^file:\/\/.*\/org\.sonvale\.Sonvale\.png$/);
  assert.equal(playerProperty('Identity', 'org.mpris.MediaPlayer2'), "(<'Sonvale'>,)");
  assert.equal(playerProperty('DesktopEntry', 'org.mpris.MediaPlayer2'), "(<'org.sonvale.Sonvale'>,)");
  for (const name of ['CanGoNext', 'CanGoPrevious', 'CanSeek']) assert.equal(playerProperty(name), '(<false>,)', name);
});

test('play-pause plays the mix on the sink, reads back as Playing and is signalled', async () => {
  const { ears, tray } = journey;
  const asked = Date.now();
  playerctl('play-pause');
  await ears.firstWindow((rms) => rms > toneRms(0.6) / 2, { from: asked, timeout: 3000, what: 'the tone' });
  await waitForStatus('Playing');
  await tray.waitForLabel('暂停');
  const level = await ears.level(800);
  assert.ok(Math.abs(db(level, toneRms(0.6))) < 1, `tone RMS ${level.toFixed(4)} against ${toneRms(0.6).toFixed(4)}`);
  await eventually(async () => signalsWith("'PlaybackStatus': <'Playing'>").length > 0, { what: 'PropertiesChanged' });
});

test('while the mix plays, the desktop lists this program\'s player and no other', async () => {
  // The web engine publishes a player of its own for the page's media session once the
  // page makes sound (Identity "Sonvale", never Playing, deaf to Pause), before the sink
  // hears it; it must not appear.
  await waitForStatus('Playing');
  assert.deepEqual(mediaPlayers(), [BUS_NAME]);
});

test('setting the volume acts like the tray: heard on the sink and read back', async () => {
  const { ears } = journey;
  listener.clear();
  playerctl('volume', '0.3');
  await eventually(async () => Number(playerctl('volume')) === 0.3, { what: 'the volume to read 0.3' });
  await sleep(300);
  const level = await ears.level(800);
  assert.ok(Math.abs(db(level, toneRms(0.3))) < 1, `tone RMS ${level.toFixed(4)} against ${toneRms(0.3).toFixed(4)}`);
  await eventually(async () => signalsWith("'Volume': <").length > 0, { what: 'the new volume signalled' });
});

test('the desktop entry\'s "播放/暂停" pauses through the running program', async () => {
  const { ears } = journey;
  const asked = Date.now();
  assert.deepEqual(await startAgain(journey.home, ['--play-pause']), { code: 0, signal: null });
  await ears.firstSilence({ from: asked, timeout: 3000 });
  await waitForStatus('Paused');
});

test('two play-pause presses in a row play and then pause again, on the player and in the tray alike', async () => {
  const { ears, tray } = journey;
  await waitForStatus('Paused');
  callPlayerRepeatedly('PlayPause', 2);
  await tray.waitForLabel('播放');
  await sleep(1000); // both presses have reached the mix
  assert.equal(status(), 'Paused');
  assert.ok((await ears.listen(300)) < SILENCE, 'the mix is silent');
  assert.ok((await tray.labels()).includes('播放'));
});

test('after a preset load the title is the preset\'s name; stop pauses', async () => {
  const { ears, tray } = journey;
  await tray.choose('晚安');
  await waitForStatus('Playing');
  await eventually(async () => playerctl('metadata', 'xesam:title') === '晚安', { what: 'the preset as title' });
  await eventually(async () => signalsWith("'xesam:title': <'晚安'>").length > 0, { what: 'the new title signalled' });

  const asked = Date.now();
  playerctl('stop');
  await ears.firstSilence({ from: asked, timeout: 3000 });
  await waitForStatus('Paused');
  assert.ok((await ears.listen(300)) < SILENCE);
});

test('a mix that is no longer the preset\'s is titled by the program again, and the tray no longer marks the preset', async () => {
  const { page, tray } = journey;
  await page.click('.clearButton', '清除');
  await page.selectCategory('音调');
  await page.clickSound('纯音 432Hz');
  await waitForStatus('Playing');
  await eventually(async () => playerctl('metadata', 'xesam:title') === 'Sonvale 环境音', { what: 'the program as title' });
  await eventually(async () => {
    const [night] = (await tray.entries()).filter((entry) => entry.depth === 1);
    return night.label === '晚安' && night.checked === false;
  }, { what: 'the tray to unmark the preset' });
});

test('raise brings a hidden window back; quit ends the program with exit code 0', async () => {
  await closeUntilHidden();
  callPlayer('Raise');
  await eventually(async () => findWindow()?.mapped === true, { what: 'the window to come back' });

  callPlayer('Quit');
  assert.deepEqual(await journey.program.exited, { code: 0, signal: null });
});
