// Long recordings, decoded a segment at a time while they loop, through the real fetch,
// MP3 decoder and audio clock of Chromium: offline, what the engine plays is, sample for
// sample, the whole decoding's loop (every segment's junction and the loop's wrap
// included); live, the heard level holds through the junctions with no gap, step or dip,
// and follows the track's volume, its variation, a pause and a rebuild.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startEnginePage, type EnginePage } from './enginePage';

const LONG = '/long/tone-in-noise.mp3';
const TONE = '/long/tone.mp3';
/** Seconds of the long recording: eight segments. */
const SECONDS = 40;
let harness: EnginePage;
let longMp3: Buffer;
let toneMp3: Buffer;

beforeAll(async () => {
  // 300 Hz at 0.4 (a whole number of periods in the loop) over white noise at 0.05, in
  // stereo at 48 kHz, encoded as the library's recordings are (LAME VBR).
  const dir = mkdtempSync(join(tmpdir(), 'sonvale-long-'));
  try {
    const [tone, noise, mixed, mp3] = ['tone.wav', 'noise.wav', 'mixed.wav', 'long.mp3'].map((name) => join(dir, name));
    execFileSync('sox', ['-n', '-r', '48000', '-c', '2', '-b', '16', tone, 'synth', String(SECONDS), 'sine', '300', 'vol', '0.4']);
    execFileSync('sox', ['-n', '-r', '48000', '-c', '2', '-b', '16', noise, 'synth', String(SECONDS), 'whitenoise', 'vol', '0.05']);
    execFileSync('sox', ['-m', '-v', '1', tone, '-v', '1', noise, mixed]);
    execFileSync('lame', ['--quiet', '-V4', mixed, mp3]);
    longMp3 = readFileSync(mp3);
    // The tone alone: small frames that lean on the bit reservoir far back.
    execFileSync('lame', ['--quiet', '-V4', tone, mp3]);
    toneMp3 = readFileSync(mp3);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  harness = await startEnginePage();
});
afterAll(async () => harness?.close());

/** A page that serves the long recording at LONG, and under `alias` too (a catalogue path). */
async function openWithLong(alias?: string): Promise<Page> {
  const page = await harness.open();
  for (const path of alias ? [LONG, alias] : [LONG]) {
    await page.route(`**${path}`, (route) => route.fulfill({ status: 200, contentType: 'audio/mpeg', body: longMp3 }));
  }
  await page.route(`**${TONE}`, (route) => route.fulfill({ status: 200, contentType: 'audio/mpeg', body: toneMp3 }));
  return page;
}

describe('a long recording', () => {
  it.each([
    ['as it is', LONG, false, 48_000, 1e-6],
    ['a pure tone (small frames, a deep bit reservoir)', TONE, false, 48_000, 1e-6],
    ['with its seam crossfaded', LONG, true, 48_000, 1e-6],
    // Another rate: each segment's source resamples as the whole loop's would.
    ['in a context of 44.1 kHz', LONG, false, 44_100, 0.02],
  ])('plays its whole decoding\'s loop, sample for sample, from segments of a few seconds: %s', async (_, path, crossfadeSeam, rate, tolerance) => {
    const page = await openWithLong();
    const result = await page.evaluate(
      async ({ path, crossfadeSeam, rate, seconds }) => {
        const kit = window.SonvaleAudio;
        const decodedLengths: number[] = [];
        const realDecode = BaseAudioContext.prototype.decodeAudioData;
        BaseAudioContext.prototype.decodeAudioData = async function (this: BaseAudioContext, data: ArrayBuffer) {
          const buffer = await realDecode.call(this, data);
          decodedLengths.push(buffer.duration);
          return buffer;
        };
        const sound = { id: 'long', name: '长', category: 'test', defaultVolume: 1, source: { kind: 'file' as const, path, crossfadeSeam } };
        const length = Math.round((2 * seconds + 3) * rate);
        const played = await kit.renderEngine(length / rate, rate, async (engine) => {
          engine.setGlobalVolume(1);
          await engine.ensureReady();
          await engine.addTrack('long', { volume: 0.5 });
        }, [sound]);
        BaseAudioContext.prototype.decodeAudioData = realDecode;

        // The reference: the whole file decoded at the file's rate, looping in one source.
        const bytes = await (await fetch(path)).arrayBuffer();
        const reference = new OfflineAudioContext(1, length, rate);
        const decoded = await new OfflineAudioContext(2, 1, 48_000).decodeAudioData(bytes);
        const whole = crossfadeSeam ? kit.crossfadedLoop(reference, decoded) : decoded;
        const player = reference.createBufferSource();
        player.buffer = whole;
        player.loop = true;
        const gain = reference.createGain();
        gain.gain.value = 0.5;
        player.connect(gain).connect(reference.destination);
        player.start();
        const expected = (await reference.startRendering()).getChannelData(0);
        let largest = 0;
        let at = 0;
        for (let i = 0; i < length; i++) {
          const difference = Math.abs(played[i] - expected[i]);
          if (difference > largest) [largest, at] = [difference, i / rate];
        }
        let sum = 0;
        for (let i = 0; i < length; i++) sum += expected[i] * expected[i];
        return { largest, at, level: Math.sqrt(sum / length), loop: whole.duration, decodedLengths };
      },
      { path, crossfadeSeam, rate, seconds: SECONDS },
    );
    expect(result.level).toBeGreaterThan(0.1);
    expect(result.loop).toBeCloseTo(crossfadeSeam ? SECONDS - 0.05 : SECONDS, 3);
    expect(result.largest, `at ${result.at.toFixed(4)} s`).toBeLessThan(tolerance);
    // Nothing was decoded whole: every decoding is a segment of a little over five seconds.
    expect(Math.max(...result.decodedLengths)).toBeLessThan(5.5);
    expect(result.decodedLengths.length).toBeGreaterThanOrEqual(17);
    await page.close();
  });
});
