// Journey: the first start of a program installed with its sound library beside it
// (<prefix>/bin/sonvale and <prefix>/share/sonvale/sounds, as the Debian package lays
// them out), on a fresh account, with no pack server anywhere: there is nothing to
// download, the recordings play from the shipped folder, and the file scheme serves that
// folder and nothing around it. The web engine decodes each rendered recording to its
// exact loop, a stream heard through a whole turn never falls silent at its wrap, and a
// recording of each family plays.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, copyFileSync, cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { APP_BINARY, REPO } from '../lib/app.mjs';
import { beginJourney, endJourney } from '../lib/journey.mjs';

// The library as the sound designer renders it (scripts/test renders it first).
const LIBRARY = process.env.SONVALE_SOUND_LIBRARY ?? join(REPO, 'build', 'sound-library', 'sounds');

let prefix;
let shipped;
let journey;

before(async () => {
  assert.ok(existsSync(join(LIBRARY, 'silence.wav')),
    `no rendered library at ${LIBRARY}: render it with tools/sound-design/sound-design render`);
  prefix = mkdtempSync(join(tmpdir(), 'sonvale-prefix-'));
  mkdirSync(join(prefix, 'bin'));
  copyFileSync(APP_BINARY, join(prefix, 'bin', 'sonvale'));
  chmodSync(join(prefix, 'bin', 'sonvale'), 0o755);
  // The module the program gives its web process comes along, as the package lays it out.
  const modules = join(dirname(dirname(APP_BINARY)), 'lib', 'sonvale');
  if (existsSync(modules)) cpSync(modules, join(prefix, 'lib', 'sonvale'), { recursive: true });
  shipped = join(prefix, 'share', 'sonvale', 'sounds');
  cpSync(LIBRARY, shipped, { recursive: true });
  // What the file scheme must not reach: a neighbour whose name begins with the folder's,
  // and a link in the folder that leads out of it.
  mkdirSync(`${shipped}-elsewhere`);
  copyFileSync(join(shipped, 'silence.wav'), `${shipped}-elsewhere/silence.wav`);
  symlinkSync(join(prefix, 'bin', 'sonvale'), join(shipped, 'link-out.mp3'));
  journey = await beginJourney({ binary: join(prefix, 'bin', 'sonvale') });
});

after(async () => {
  if (journey) await endJourney(journey);
  if (prefix) rmSync(prefix, { recursive: true, force: true });
});

test('no banner offers a download: the library is there', async () => {
  const { page, tray } = journey;
  await page.waitFor((v) => v.cards.some((card) => card.name === '溪流'), { what: 'the nature sounds' });
  // The start has settled (the status answer, the restored state, the tray's reports).
  await tray.waitForLabel('播放');
  assert.equal((await page.read()).banner, null);
});

test('a recording added to the mix is heard, played from the shipped folder', async (t) => {
  const { page, ears, dataDir } = journey;
  await page.clickSound('溪流');
  await page.waitFor((v) => v.tracks.some((track) => track.name === '溪流'), { what: 'the track in the mix' });
  if ((await page.read()).playButton === '播放') await page.click('.playButton', '播放');
  // A stream at its default volume is soft: the track is turned up to hear it plainly.
  await page.setTrackVolume('溪流', 100);
  const turnedUp = Date.now();
  await ears.firstWindow((rms) => rms > 0.003, { from: turnedUp, timeout: 8000, what: 'the recording' });
  const level = await ears.level(2000);
  t.diagnostic(`the sink carries RMS ${level.toFixed(4)}`);
  assert.ok(level > 0.003, `the sink carries the recording (RMS ${level})`);
  assert.equal(existsSync(join(dataDir, 'sounds')), false, 'nothing was downloaded into the data folder');
});

test('the file scheme serves the shipped folder and refuses what lies around it', async () => {
  const statusOf = (path) =>
    journey.program.session.execute(
      `const answer = await fetch('sonvale-file://localhost/' + arguments[0], { headers: { Range: 'bytes=0-3' } });
       return answer.status;`,
      path,
    );
  const encoded = (path) => encodeURIComponent(path);
  const cases = [
    [encoded(join(shipped, 'silence.wav')), 206],
    [encoded(`${shipped}/nature/../nature/river.mp3`), 206],
    [encoded(`${shipped}/../../../bin/sonvale`), 403],                      // ".." out of it
    [`${encoded(shipped)}%2F..%2F..%2F..%2Fbin%2Fsonvale`, 403],           // encoded separators
    [encoded(`${shipped}-elsewhere/silence.wav`), 403],                     // a neighbour with its name
    [encoded(join(shipped, 'link-out.mp3')), 403],                          // a link leading out
    [encoded(shipped), 403],                                                // the folder itself
  ];
  for (const [path, status] of cases) assert.equal(await statusOf(path), status, decodeURIComponent(path));
});

test('the web engine decodes every rendered recording to its loop, seamless at the wrap', async () => {
  const keys = join(LIBRARY, '..', 'keys');
  const rendered = readdirSync(keys, { recursive: true })
    .filter((name) => name.endsWith('.mp3.json'))
    .map((name) => ({ path: name.slice(0, -'.json'.length), ...JSON.parse(readFileSync(join(keys, name), 'utf8')) }))
    .filter((figures) => !figures.placeholder);
  assert.ok(rendered.length > 0, 'the library holds rendered recordings');
  for (const { path, seconds, rate } of rendered) {
    const found = await journey.program.session.execute(
      `const bytes = await (await fetch('sonvale-file://localhost/' + arguments[0])).arrayBuffer();
       const buffer = await new OfflineAudioContext(2, 1, arguments[1]).decodeAudioData(bytes);
       const span = Math.round(0.05 * buffer.sampleRate);
       let seam = 0, nearby = 0;
       for (let c = 0; c < buffer.numberOfChannels; c++) {
         const x = buffer.getChannelData(c), n = x.length;
         seam = Math.max(seam, Math.abs(x[0] - x[n - 1]));
         for (let i = 1; i < span; i++) nearby = Math.max(nearby, Math.abs(x[i] - x[i - 1]), Math.abs(x[n - i] - x[n - i - 1]));
       }
       return { length: buffer.length, channels: buffer.numberOfChannels, seam, nearby };`,
      encodeURIComponent(join(shipped, path)),
      rate,
    );
    assert.equal(found.channels, 2, path);
    assert.equal(found.length, seconds * rate, `${path} decodes to exactly its loop, no padding`);
    assert.ok(found.seam <= found.nearby, `${path}: the step at the wrap (${found.seam}) is one the sound makes nearby (${found.nearby})`);
  }
});

test('the stream plays on through its wrap with no gap', async (t) => {
  const { ears } = journey;
  const { seconds } = JSON.parse(readFileSync(join(LIBRARY, '..', 'keys', 'nature', 'river.mp3.json'), 'utf8'));
  // One whole turn and a little more holds the wrap, wherever in it the turn began.
  const from = Date.now();
  await ears.waitUntilHeard(from + (seconds + 3) * 1000, (seconds + 10) * 1000);
  const samples = ears.samples().subarray(ears.indexAt(from), ears.indexAt(from + (seconds + 3) * 1000));
  // A decoder that left the encoder's delay or padding in would play some 24 ms of silence
  // at every wrap; a loaded machine's sink drops a few milliseconds now and then.
  let longest = 0;
  for (let i = 0, run = 0; i < samples.length; i++) {
    run = Math.abs(samples[i]) < 1e-4 ? run + 1 : 0;
    longest = Math.max(longest, run);
  }
  const longestMs = (longest / ears.rate) * 1000;
  t.diagnostic(`longest silence over ${seconds + 3} s: ${longestMs.toFixed(1)} ms`);
  assert.ok(longestMs < 20, `the stream fell silent for ${longestMs.toFixed(1)} ms`);
});

test('a recording of each family is heard from the shipped folder', async (t) => {
  const { page, ears } = journey;
  for (const [category, name] of [['动物', '鸟鸣'], ['城市', '人群'], ['场所', '咖啡馆'], ['交通', '飞机'], ['物件', '烧水']]) {
    if ((await page.read()).tracks.length > 0) {
      await page.click('.clearButton', '清除');
      await ears.firstSilence({ timeout: 5000 });
    }
    await page.selectCategory(category);
    await page.clickSound(name);
    await page.waitFor((v) => v.tracks.length === 1 && v.tracks[0].name === name, { what: `${name} alone in the mix` });
    if ((await page.read()).playButton === '播放') await page.click('.playButton', '播放');
    await page.setTrackVolume(name, 100);
    const turnedUp = Date.now();
    const heard = await ears.firstWindow((rms) => rms > 0.003, { from: turnedUp, timeout: 8000, what: name });
    t.diagnostic(`${name} heard ${heard - turnedUp} ms after it was turned up`);
  }
});
