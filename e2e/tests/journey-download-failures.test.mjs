// Journey: the sound pack's download failing in the ways a network fails, told in the
// window in Chinese with the HTTP client's own words below, each time with a button to
// try again; and a download that stalls, showing what it received, stopped by the user.
// The pack's server is the project's own on loopback, misbehaving on purpose.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync } from 'node:fs';
import { beginJourney, endJourney } from '../lib/journey.mjs';
import { compiledPackUrl, startPackServer } from '../lib/pack-server.mjs';

let journey;
let server;

before(async () => {
  journey = await beginJourney({ ears: false });
});

after(async () => {
  if (journey) await endJourney(journey);
  await server?.close();
});

const offered = (v) => ['下载音频资源', '重试'].includes(v.banner?.button) && v.banner.buttonEnabled;

test('each failure of the network is told in a sentence of its own, the client\'s words below, and offers to try again', async (t) => {
  const { page, dataDir } = journey;
  const { url } = compiledPackUrl();
  const cases = [
    // Nobody listens at the pack's address.
    { what: 'refused', server: null, sentence: '下载服务器拒绝了连接，请稍后重试。', detail: `error sending request for url (${url}): ` },
    {
      what: 'a certificate no trusted authority signed',
      server: [{ serve: true, bytesPerSecond: 0 }, { untrusted: true }],
      sentence: '无法验证下载服务器的证书，为安全起见已停止下载。',
      detail: `error sending request for url (${url}): SSL certificate problem`,
    },
    {
      what: 'not a ZIP archive',
      server: [{ body: Buffer.from('<html>Sorry, this page moved.</html>') }, {}],
      sentence: '下载的文件不是 ZIP 压缩包，无法安装。',
      detail: 'invalid Zip archive: ',
    },
  ];
  await page.waitFor(offered, { what: 'the banner' });
  for (const c of cases) {
    await server?.close();
    server = c.server ? await startPackServer(c.server[0], undefined, c.server[1]) : null;
    await page.click('.assetsBannerButton', (await page.read()).banner.button);
    const view = await page.waitFor((v) => v.banner?.error !== null && offered(v), { timeout: 20_000, what: `the failure: ${c.what}` });
    t.diagnostic(`${c.what}: ${view.banner.error} / ${view.banner.errorDetail}`);
    assert.equal(view.banner.error, c.sentence, c.what);
    assert.ok(view.banner.errorDetail?.startsWith(c.detail), `${c.what}: the detail line is ${view.banner.errorDetail}`);
    assert.equal(view.banner.button, '重试', c.what);
    assert.ok(!existsSync(`${dataDir}/sounds`), `${c.what}: nothing is written`);
  }
});

test('a stalled download shows the bytes it received, and 取消 stops it at once, leaving nothing behind', async () => {
  const { page, dataDir } = journey;
  await server?.close();
  server = await startPackServer({ stallAfter: 100 * 1024 });
  const before = readdirSync(dataDir).sort();
  await page.click('.assetsBannerButton', '重试');
  const stalled = await page.waitFor((v) => v.banner?.progress.includes('100.0 KB / ' + sizeText(server.packBytes)), {
    what: 'the bytes received before the stall',
  });
  assert.equal(stalled.banner.button, '取消');
  assert.equal(stalled.banner.buttonEnabled, true);

  await page.click('.assetsBannerButton', '取消');
  const back = await page.waitFor((v) => v.banner?.button === '下载音频资源' && v.banner.progress.length === 0, { what: 'the banner as before' });
  assert.equal(back.banner.error, null, 'a stop the user asked for is no failure');
  // The program hangs up (well before the minute a stall takes to fail), and nothing reaches the disk.
  const end = Date.now() + 10_000;
  while (server.openConnections() > 0 && Date.now() < end) await new Promise((ok) => setTimeout(ok, 100));
  assert.equal(server.openConnections(), 0, 'the program hung up');
  assert.deepEqual(readdirSync(dataDir).sort(), before);
});

// formatBytes of the interface, for the sizes these tests meet.
function sizeText(bytes) {
  return bytes < 1024 * 1024 ? `${(bytes / 1024).toFixed(1)} KB` : `${(bytes / 1024 / 1024).toFixed(1)} MB`;
}
