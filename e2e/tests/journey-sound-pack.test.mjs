// Journey: installing the sound pack. The user's mix from an earlier session holds a
// recording that cannot play yet; they press "下载音频资源", watch the progress, and the
// recording plays. The pack comes from a loopback HTTPS server at the address compiled
// into the program, at about 1 MB/s so the progress shows. A change of audio devices then
// gives the mix a new engine, which plays the recording on from the copy decoded before.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { beginJourney, endJourney, sleep, stateOf } from '../lib/journey.mjs';
import { startPackServer } from '../lib/pack-server.mjs';
import { SILENCE } from '../lib/sink-level.mjs';

let journey;
let server;

// The HTTP client and its TLS libraries are loaded by the first download, not at start.
const loadsHttpClient = (pid) => readFileSync(`/proc/${pid}/maps`, 'utf8').includes('/libcurl.so');

before(async () => {
  server = await startPackServer({ serve: true, bytesPerSecond: 1 << 20 });
  journey = await beginJourney({
    state: stateOf({ mix: [{ trackId: 'earlier-river', soundId: 'nature_river', volume: 0.5 }] }),
  });
});

after(async () => {
  if (journey) await endJourney(journey);
  await server?.close();
});

test('without the pack the restored recording stays silent', async () => {
  const { page, ears } = journey;
  const view = await page.waitFor((v) => v.banner !== null && v.tracks.length === 1, { what: 'the banner and the mix' });
  assert.deepEqual(view.tracks, [{ name: '溪流', volume: '50%' }]);
  await page.click('.playButton', '播放');
  const level = await ears.listen(1500);
  assert.ok(level < SILENCE, `nothing to hear (RMS ${level})`);
  assert.equal((await page.read()).playButton, '播放', 'the mix did not start');
});

test('the banner shows the download\'s progress, then goes', async (t) => {
  const { page, program } = journey;
  assert.equal(loadsHttpClient(program.pid), false, 'no HTTP client before the download');
  const pressed = Date.now();
  await page.click('.assetsBannerButton', '下载音频资源');
  const during = await page.waitFor((v) => v.banner?.button === '取消' && /^\d+%$/.test(v.banner.progress[0] ?? '') && v.banner.progress[0] !== '0%', {
    what: 'progress in per cent',
  });
  assert.equal(during.banner.buttonEnabled, true, 'the download can be stopped');
  assert.match(during.banner.progress[1], /^\d+(\.\d)? (KB|MB) \/ \d+(\.\d)? MB$/, 'the bytes received of the whole');
  assert.match(during.banner.progress[2], /^\d+(\.\d)? (KB|MB)\/s$/, 'a download speed is shown');
  assert.match(during.banner.fillWidth, /^\d+(\.\d+)?%$/);

  const seen = new Set([during.banner.progress[0]]);
  await page.waitFor((v) => {
    if (v.banner?.progress[0]) seen.add(v.banner.progress[0]);
    return v.banner === null;
  }, { timeout: 20_000, what: 'the banner to go' });
  t.diagnostic(`installed ${server.packBytes} bytes in ${Date.now() - pressed} ms; the banner showed ${[...seen].join(', ')}`);
  assert.ok(seen.size >= 2, `the progress moved: ${[...seen].join(', ')}`);
  assert.equal(server.requests.length, 1);
  assert.equal(server.requests[0].path, '/sounds.zip');
  assert.ok(loadsHttpClient(program.pid), 'the download loaded the HTTP client');
});

test('the data directory now holds the library and its marker', () => {
  const library = join(journey.dataDir, 'sounds');
  assert.ok(existsSync(join(library, 'silence.wav')), 'the marker');
  assert.ok(existsSync(join(library, 'nature', 'river.mp3')), 'the recording of the mix');
  const recordings = readdirSync(library, { recursive: true }).filter((name) => name.endsWith('.mp3'));
  assert.equal(recordings.length, 82, 'every recording of the catalogue');
});

test('the mix that held the recording now plays it', async () => {
  const { page, ears, tray } = journey;
  const pressed = Date.now();
  await page.click('.playButton', '播放');
  await ears.firstWindow((rms) => rms > 0.003, { from: pressed, timeout: 5000, what: 'the recording' });
  await page.waitFor((v) => v.playButton === '暂停', { what: 'the pause button' });
  await tray.waitForLabel('暂停');
  const level = await ears.level(2000);
  assert.ok(level > 0.003, `the sink carries the recording (RMS ${level})`);
});

test('a change of audio devices gives the mix a new engine, which plays the recording without decoding it again', async () => {
  const { program, ears } = journey;
  await program.session.execute(`
    const counts = (window.journeyCounts = { decodes: 0, contexts: 0 });
    const decode = BaseAudioContext.prototype.decodeAudioData;
    BaseAudioContext.prototype.decodeAudioData = function (...args) {
      counts.decodes++;
      return decode.apply(this, args);
    };
    const Context = window.AudioContext;
    window.AudioContext = class extends Context {
      constructor(...args) {
        super(...args);
        counts.contexts++;
      }
    };`);
  // A sink appears on the sound server and goes again.
  const module = execFileSync('pactl', ['load-module', 'module-null-sink', 'sink_name=journey_extra']).toString().trim();
  await sleep(300);
  execFileSync('pactl', ['unload-module', module]);
  // Each change is a rebuild 200 ms later: the engines of both have started by now.
  await program.session.waitFor('return window.journeyCounts.contexts > 0;');
  await sleep(1500);
  const level = await ears.level(1000);
  assert.ok(level > 0.003, `the sink carries the recording (RMS ${level})`);
  const { decodes, contexts } = await program.session.execute('return window.journeyCounts;');
  assert.ok(contexts >= 1, `${contexts} new engines`);
  assert.equal(decodes, 0);
});
