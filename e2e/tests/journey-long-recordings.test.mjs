// Journey: long recordings, which the engine decodes a few seconds at a time while they
// loop. The library holds 20-second stereo recordings at 48 kHz (tones of a whole number
// of periods, so each is a seamless loop); the user plays one through its junctions and
// its wrap, then ten at once. On the null sink: no dropout, no level dip or doubling, no
// click, and each of the ten sounds on throughout.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { makeHome, dataDirOf } from '../lib/app.mjs';
import { beginJourney, endJourney } from '../lib/journey.mjs';

const SINK_RATE = Number(execFileSync('pactl', ['list', 'short', 'sinks']).toString().match(/sonvale_test\s.*?(\d+)Hz/)[1]);
const SECONDS = 20;
// The ten nature sounds' files, each a tone of its own (multiples of 20 Hz: whole periods
// in every 50 ms window of the sink's recording and in the loop).
const TEN = [['溪流', 'river'], ['海浪', 'waves'], ['篝火', 'campfire'], ['微风', 'wind'], ['呼啸的风', 'howling-wind'],
  ['林间风声', 'wind-in-trees'], ['水滴', 'droplets'], ['丛林', 'jungle'], ['瀑布', 'waterfall'], ['踩碎石', 'walk-on-gravel']]
  .map(([name, file], i) => ({ name, file, hz: 300 + 100 * i }));

let journey;

before(async () => {
  const home = makeHome();
  const sounds = join(dataDirOf(home), 'sounds');
  mkdirSync(join(sounds, 'nature'), { recursive: true });
  const work = mkdtempSync(join(tmpdir(), 'sonvale-long-'));
  try {
    for (const { file, hz } of TEN) {
      const wav = join(work, `${file}.wav`);
      execFileSync('sox', ['-n', '-r', '48000', '-c', '2', '-b', '16', wav, 'synth', String(SECONDS), 'sine', String(hz), 'vol', '0.5']);
      execFileSync('lame', ['--quiet', '-V4', wav, join(sounds, 'nature', `${file}.mp3`)]);
    }
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
  // The sound pack's marker: the program takes the folder for an installed pack.
  execFileSync('sox', ['-n', '-r', '8000', '-c', '1', '-b', '16', join(sounds, 'silence.wav'), 'trim', '0', '1']);
  journey = await beginJourney({ home, ears: SINK_RATE, tray: false });
});

after(async () => {
  if (journey) await endJourney(journey);
});

/** The amplitude of the `hz` component over `length` samples from `from` (Goertzel). */
function toneAmplitude(samples, from, length, hz) {
  const w = (2 * Math.PI * hz) / SINK_RATE;
  const k = 2 * Math.cos(w);
  let s1 = 0;
  let s2 = 0;
  for (let i = from; i < from + length; i++) [s1, s2] = [samples[i] + k * s1 - s2, s1];
  return (2 * Math.sqrt(s1 * s1 + s2 * s2 - k * s1 * s2)) / length;
}

async function heardFor(ms) {
  const { ears } = journey;
  const from = Date.now();
  await ears.waitUntilHeard(from + ms, ms + 5000);
  const start = ears.indexAt(from);
  return ears.samples().slice(start, ears.indexAt(from + ms));
}

test('a long recording loops through its junctions and its wrap with no dropout, dip or click', async () => {
  const { page } = journey;
  await page.selectCategory('自然');
  await page.clickSound(TEN[0].name);
  await page.waitFor((view) => view.playButton === '暂停', { what: 'the mix to play' });
  await new Promise((ok) => setTimeout(ok, 500));
  // Past four junctions of segments and one wrap of the loop.
  const samples = await heardFor((SECONDS + 3) * 1000);
  const window = Math.round(SINK_RATE / 100); // 10 ms: three periods of 300 Hz
  const levels = [];
  for (let at = 0; at + window <= samples.length; at += window) {
    let sum = 0;
    for (let i = at; i < at + window; i++) sum += samples[i] * samples[i];
    levels.push(Math.sqrt(sum / window));
  }
  const typical = [...levels].sort((a, b) => a - b)[levels.length >> 1];
  assert.ok(typical > 1e-3, `the tone is heard (RMS ${typical})`);
  const lowest = Math.min(...levels);
  const highest = Math.max(...levels);
  assert.ok(lowest > 0.9 * typical && highest < 1.1 * typical, `10 ms levels from ${(lowest / typical).toFixed(3)} to ${(highest / typical).toFixed(3)} of the typical`);
  // A sine's largest step between samples is its amplitude times 2π f / rate; a click is
  // a step beyond it. A sample lost or doubled at a junction steps up to twice as far; the
  // encoder's own rounding of the loop's ends reaches about 1.15 times (the file decoded
  // alone) and the sink's resampling adds a little, so the line lies between.
  let step = 0;
  for (let i = 1; i < samples.length; i++) step = Math.max(step, Math.abs(samples[i] - samples[i - 1]));
  const sineStep = typical * Math.SQRT2 * ((2 * Math.PI * TEN[0].hz) / SINK_RATE);
  assert.ok(step < 1.5 * sineStep, `largest step ${step.toExponential(2)} against the tone's ${sineStep.toExponential(2)}`);
});

test('ten long recordings play at once, each one on throughout', async () => {
  const { page } = journey;
  for (const { name } of TEN.slice(1)) {
    await page.clickSound(name);
    await page.waitFor((view) => view.tracks.some((track) => track.name === name), { timeout: 20_000, what: name });
  }
  await new Promise((ok) => setTimeout(ok, 1000));
  const samples = await heardFor(12_000);
  const window = Math.round(SINK_RATE / 20); // 50 ms
  for (const { name, hz } of TEN) {
    const amplitudes = [];
    for (let at = 0; at + window <= samples.length; at += window) amplitudes.push(toneAmplitude(samples, at, window, hz));
    const typical = [...amplitudes].sort((a, b) => a - b)[amplitudes.length >> 1];
    const lowest = Math.min(...amplitudes);
    assert.ok(typical > 1e-3, `${name} (${hz} Hz) is heard`);
    assert.ok(lowest > 0.8 * typical, `${name} (${hz} Hz) fell to ${(lowest / typical).toFixed(2)} of its level`);
  }
});
