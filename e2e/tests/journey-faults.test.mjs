// Journey: things going wrong. The pack's server answers 404, then hangs up in the
// middle of the download; the banner says so each time and its button works again.
// Between two runs the store file is damaged by hand; the program still starts and
// keeps the damaged copy for the user.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { beginJourney, endJourney, restartProgram, sleep, STORE_FILE, storeText } from '../lib/journey.mjs';
import { compiledPackUrl, startPackServer } from '../lib/pack-server.mjs';

let journey;
let server;

before(async () => {
  server = await startPackServer({ status: 404 });
  journey = await beginJourney({ ears: false });
});

after(async () => {
  if (journey) await endJourney(journey);
  await server?.close();
});

const offered = (v) => v.banner?.button === '下载音频资源' && v.banner.buttonEnabled;

test('a 404 from the server shows the error and offers the button again', async () => {
  const { page } = journey;
  await page.waitFor(offered, { what: 'the banner' });
  await page.click('.assetsBannerButton', '下载音频资源');
  const view = await page.waitFor((v) => v.banner?.error !== null && offered(v), { what: 'the error' });
  assert.equal(view.banner.error, '下载失败: HTTP 404 Not Found');
  assert.deepEqual(view.banner.progress, [], 'no progress is left behind');
});

test('a connection cut mid-body shows the client\'s error; pressing again clears it and can succeed', async (t) => {
  const { page, dataDir } = journey;
  server.behave({ dropAfter: 400 * 1024, bytesPerSecond: 2 << 20 });
  await page.click('.assetsBannerButton', '下载音频资源');
  const during = await page.waitFor((v) => v.banner?.button === '下载中…', { what: 'the download to start' });
  assert.equal(during.banner.error, null, 'the old error goes at once');

  const failed = await page.waitFor((v) => v.banner?.error !== null && offered(v), { timeout: 20_000, what: 'the error' });
  const { url } = compiledPackUrl();
  t.diagnostic(`the banner says: ${failed.banner.error}`);
  assert.ok(
    failed.banner.error.startsWith(`request or response body error for url (${url})`),
    `the banner says: ${failed.banner.error}`,
  );
  assert.ok(!existsSync(join(dataDir, 'sounds', 'silence.wav')), 'nothing counts as installed');

  server.behave({ serve: true, bytesPerSecond: 0 });
  await page.click('.assetsBannerButton', '下载音频资源');
  await page.waitFor((v) => v.banner === null, { timeout: 20_000, what: 'the banner to go' });
  assert.ok(existsSync(join(dataDir, 'sounds', 'silence.wav')));
});

test('a store file damaged between runs is kept aside and the program starts afresh', async () => {
  const { page, dataDir } = journey;
  await page.selectCategory('噪声');
  await page.clickSound('棕噪声');
  await page.waitFor((v) => v.tracks.length === 1, { what: 'the mix' });
  await sleep(500); // the timed save
  assert.match(storeText(dataDir), /noise_brown/);

  await journey.program.stop();
  const damaged = '{"state": {"version": 1, "mix": [ \u0000 this is no longer JSON';
  writeFileSync(join(dataDir, STORE_FILE), damaged);

  await restartProgram(journey);
  const view = await journey.page.waitFor((v) => v.categories.length === 10, { what: 'the window' });
  assert.deepEqual(view.tracks, [], 'the damaged mix is not restored');

  const aside = readdirSync(dataDir).filter((name) => name.startsWith(`${STORE_FILE}.unreadable-`));
  assert.equal(aside.length, 1, `one copy is kept aside: ${readdirSync(dataDir)}`);
  assert.equal(readFileSync(join(dataDir, aside[0]), 'utf8'), damaged, 'byte for byte');

  // The fresh start is saved as usual, and the program keeps working.
  await sleep(500);
  assert.deepEqual(JSON.parse(storeText(dataDir)).state, { version: 1, globalVolume: 0.6, presets: [], mix: [] });
  await journey.page.selectCategory('噪声');
  await journey.page.clickSound('粉噪声');
  await journey.page.waitFor((v) => v.playButton === '暂停', { what: 'the mix to play' });
});
