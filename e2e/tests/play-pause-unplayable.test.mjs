// The desktop entry's "播放/暂停" over a mix that cannot play (a stored recording, and no
// sound pack installed): the tray shows the request at once, and the mix's answer puts
// it right, so neither the tray nor the media player says that it plays.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { beginJourney, endJourney, sleep, stateOf } from '../lib/journey.mjs';
import { playerctl } from '../lib/media-player.mjs';
import { startAgain } from '../lib/program.mjs';

let journey;

before(async () => {
  const mix = [{ trackId: 'river', soundId: 'nature_river', volume: 0.5 }];
  journey = await beginJourney({ state: stateOf({ mix }), ears: false });
});

after(async () => {
  if (journey) await endJourney(journey);
});

test('"播放/暂停" that cannot play leaves the tray offering to play and the player paused', async () => {
  const { tray, home } = journey;
  await tray.waitForLabel('播放');
  assert.deepEqual(await startAgain(home, ['--play-pause']), { code: 0, signal: null });
  await sleep(1000); // the running program has tried to play, and failed
  await tray.waitForLabel('播放');
  assert.equal(playerctl('status'), 'Paused');
});
