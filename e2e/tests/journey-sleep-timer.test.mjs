// Journey: the sleep timer. The user sets one minute while noise plays; at the end the
// sound fades out over about ten seconds and the mix pauses, and the next play starts
// at the user's own volume again.
//
// The minute itself is not waited out: once the countdown is seen running, the page's
// clock is moved forward as if the system clock had jumped, which the timer follows by
// design. The fade that follows runs in real time.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { beginJourney, endJourney, sleep, storeText } from '../lib/journey.mjs';
import { KEYS } from '../lib/window-page.mjs';
import { SILENCE, db } from '../lib/sink-level.mjs';

let journey;
let level;

before(async () => {
  journey = await beginJourney();
  await journey.tray.waitForLabel('播放');
});

after(async () => {
  if (journey) await endJourney(journey);
});

test('a one-minute timer set in the panel counts down', async () => {
  const { page, ears } = journey;
  await page.selectCategory('噪声');
  await page.clickSound('白噪声');
  await page.waitFor((v) => v.playButton === '暂停', { what: 'the noise to play' });
  await ears.firstWindow((rms) => rms > 0.01, { timeout: 3000, what: 'the noise' });
  level = await ears.level(1000);

  await page.type('.sleepTimerInput', `${KEYS.control}a`);
  await page.type('.sleepTimerInput', '1');
  await page.click('.sleepTimerStartButton', '计时');
  await page.waitFor((v) => v.sleepStatus === '剩余 0:59', { what: 'the countdown' });
});

test('at the end the sink fades to silence over about ten seconds and the mix pauses', async (t) => {
  const { page, ears, tray } = journey;
  // The system clock jumps 58 s ahead: the minute ends about a second from now.
  await journey.program.session.execute(`
    const realNow = Date.now.bind(Date);
    Date.now = () => realNow() + 58_000;
    return true;`);
  const fading = await page.waitFor((v) => v.sleepStatus === '正在停止...', { timeout: 5000, what: 'the fade' });
  const began = Date.now();
  assert.equal(fading.playButton, '暂停');

  const paused = await page.waitFor((v) => v.playButton === '播放' && v.sleepStatus === '未开启', { timeout: 20_000, what: 'the pause' });
  assert.ok(paused);
  await ears.waitUntilHeard(Date.now() + 300);
  // The fade ends with the last audible moment before the pause. On a loaded machine the
  // sound server can drop a few windows of output; the loudest window of each stretch is
  // what a listener hears, so short gaps do not count as the end or as the level.
  const windows = ears.levels(began, Date.now(), 50);
  const lastAudible = windows.findLast((window) => window.rms >= SILENCE);
  assert.ok(lastAudible, 'the fade was heard');
  const loudest = (from, to) => Math.max(0, ...ears.levels(began + from, began + to, 50).map((window) => window.rms));
  const fadeSeconds = (lastAudible.time + 50 - began) / 1000;
  const middle = loudest(4700, 5300);
  t.diagnostic(`silent ${fadeSeconds.toFixed(2)} s after the fade began; half way the level was ${db(middle, level).toFixed(1)} dB`);
  assert.ok(fadeSeconds > 9 && fadeSeconds < 11.5, `the fade took ${fadeSeconds} s`);
  // Steps equal in amplitude: half way through, about half the level.
  assert.ok(Math.abs(db(middle, level / 2)) < 2.5, `half way: ${middle.toFixed(4)} against ${(level / 2).toFixed(4)}`);
  const seconds = [...Array(Math.floor(fadeSeconds)).keys()].map((second) => loudest(second * 1000, second * 1000 + 1000));
  for (let i = 1; i < seconds.length; i++) assert.ok(seconds[i] < seconds[i - 1], `the level falls second by second: ${seconds.map((s) => s.toFixed(4))}`);

  await tray.waitForLabel('播放');
  await sleep(300);
  const after = await ears.listen(500);
  assert.ok(after < SILENCE, `stays silent (RMS ${after})`);
});

test('afterwards the master volume is the user\'s: the tray is not muted and play sounds as before', async () => {
  const { page, ears, tray, dataDir } = journey;
  const labels = await tray.labels();
  assert.ok(labels.includes('静音') && !labels.includes('取消静音'), `the tray reads ${labels}`);
  assert.equal(JSON.parse(storeText(dataDir)).state.globalVolume, 0.6);

  const pressed = Date.now();
  await page.click('.playButton', '播放');
  await ears.firstWindow((rms) => rms > 0.01, { from: pressed, timeout: 3000, what: 'the noise' });
  const again = await ears.level(1000);
  assert.ok(Math.abs(db(again, level)) < 1, `level ${again.toFixed(4)} against ${level.toFixed(4)} before the timer`);
});
