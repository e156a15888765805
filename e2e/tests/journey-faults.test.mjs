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
import { refuseWrites } from '../lib/refusing-folder.mjs';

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
const offeredAgain = (v) => v.banner?.button === '重试' && v.banner.buttonEnabled;

test('a 404 from the server shows the error and offers to try again', async () => {
  const { page } = journey;
  await page.waitFor(offered, { what: 'the banner' });
  await page.click('.assetsBannerButton', '下载音频资源');
  const view = await page.waitFor((v) => v.banner?.error !== null && offeredAgain(v), { what: 'the error' });
  assert.equal(view.banner.error, '下载失败: HTTP 404 Not Found');
  assert.deepEqual(view.banner.progress, [], 'no progress is left behind');
});

test('a connection cut mid-body is told in Chinese with the client\'s words below; trying again clears it and can succeed', async (t) => {
  const { page, dataDir } = journey;
  server.behave({ dropAfter: 400 * 1024, bytesPerSecond: 2 << 20 });
  await page.click('.assetsBannerButton', '重试');
  const during = await page.waitFor((v) => v.banner?.button === '取消', { what: 'the download to start' });
  assert.equal(during.banner.error, null, 'the old error goes at once');

  const failed = await page.waitFor((v) => v.banner?.error !== null && offeredAgain(v), { timeout: 20_000, what: 'the error' });
  const { url } = compiledPackUrl();
  t.diagnostic(`the banner says: ${failed.banner.error} / ${failed.banner.errorDetail}`);
  assert.equal(failed.banner.error, '下载时连接中断，请重试。');
  assert.ok(
    failed.banner.errorDetail.startsWith(`request or response body error for url (${url})`),
    `the detail line: ${failed.banner.errorDetail}`,
  );
  assert.ok(!existsSync(join(dataDir, 'sounds', 'silence.wav')), 'nothing counts as installed');

  server.behave({ serve: true, bytesPerSecond: 0 });
  await page.click('.assetsBannerButton', '重试');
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
  const view = await journey.page.waitFor((v) => v.categories.length === 10 && v.notices.length > 0, { what: 'the window and its notice' });
  assert.deepEqual(view.tracks, [], 'the damaged mix is not restored');

  const aside = readdirSync(dataDir).filter((name) => name.startsWith(`${STORE_FILE}.unreadable-`));
  assert.equal(aside.length, 1, `one copy is kept aside: ${readdirSync(dataDir)}`);
  assert.equal(readFileSync(join(dataDir, aside[0]), 'utf8'), damaged, 'byte for byte');
  // The window says so, naming the copy.
  assert.deepEqual(view.notices, [
    { text: `无法读取已保存的混音和预设，原文件已保留为 ${join(dataDir, aside[0])}`, detail: null, button: '知道了' },
  ]);
  await journey.page.click('.storageNoticeButton', '知道了');
  await journey.page.waitFor((v) => v.notices.length === 0, { what: 'the notice to go' });

  // The fresh start is saved as usual, and the program keeps working.
  await sleep(500);
  assert.deepEqual(JSON.parse(storeText(dataDir)).state, { version: 1, globalVolume: 0.6, presets: [], mix: [] });
  await journey.page.selectCategory('噪声');
  await journey.page.clickSound('粉噪声');
  await journey.page.waitFor((v) => v.playButton === '暂停', { what: 'the mix to play' });

  // It is said once: the next start has nothing to say.
  await sleep(500);
  await restartProgram(journey);
  const next = await journey.page.waitFor((v) => v.tracks.length === 1, { what: 'the mix of the last run' });
  assert.deepEqual(next.notices, []);
});

test('a data folder that refuses writes is told until a save succeeds, and no preset is called saved before', async (t) => {
  const { page, dataDir } = journey;
  await page.listenToAnnouncements();
  const refusing = refuseWrites(dataDir);
  let view;
  try {
    await page.savePreset('晚间');
    view = await page.waitFor((v) => v.notices.length === 1, { what: 'the notice' });
    t.diagnostic(`the window says: ${view.notices[0].text} / ${view.notices[0].detail}`);
    assert.equal(view.notices[0].text, `无法保存更改：${dataDir}（权限不足）`);
    assert.match(view.notices[0].detail, /\(os error \d+\)$/, 'the system\'s own words below');
    assert.equal(view.notices[0].button, '重试');
    // It lasts while the folder refuses, whatever else is saved.
    await page.setTrackVolume('粉噪声', 20);
    await sleep(1000);
    assert.equal((await page.read()).notices.length, 1);
  } finally {
    refusing.end();
  }
  assert.ok(!(await page.announcements()).some((said) => said.includes('已保存预设')), 'nothing was called saved');
  assert.doesNotMatch(storeText(dataDir), /晚间/);

  await page.click('.storageNoticeButton', '重试');
  await page.waitFor((v) => v.notices.length === 0, { what: 'the notice to go' });
  assert.match(storeText(dataDir), /晚间/);
  await page.waitForAnnouncement('已保存预设 晚间');  // now it is saved, and said so

  await restartProgram(journey);
  const after = await journey.page.waitFor((v) => v.presets.length === 1, { what: 'the preset after a restart' });
  assert.equal(after.presets[0].name, '晚间');
});
