// The engine's graphs rendered by Chromium's Web Audio and measured: tones, noise
// colours, gains and tremolo.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startEnginePage, type EnginePage } from './enginePage';
import { octaveSlope, peak, rms, zeroCrossingFrequency } from './engineSignal';

const RATE = 48_000;
let harness: EnginePage;
let page: Page;

beforeAll(async () => {
  harness = await startEnginePage();
  page = await harness.open();
});
afterAll(async () => harness?.close());

describe('tones', () => {
  it.each([
    ['tone_432', 432],
    ['tone_528', 528],
  ])('%s sounds at %s Hz, at its default volume times the master volume', async (soundId, hz) => {
    const samples = await page.evaluate(
      ({ soundId, rate }) =>
        window.SonvaleAudio.renderEngine(1, rate, async (engine) => {
          await engine.ensureReady();
          await engine.addTrack(soundId);
        }),
      { soundId, rate: RATE },
    );
    expect(zeroCrossingFrequency(samples, RATE)).toBeCloseTo(hz, 1);
    // Default volume 0.08 through the default master volume 0.6.
    expect(peak(samples)).toBeCloseTo(0.08 * 0.6, 3);
  });

  it.each([
    [0.4, 0.5],
    [1, 1],
    [0.25, 0],
    [1.7, -2],
  ])('a track at %s under a master of %s plays at their clamped product', async (track, master) => {
    const samples = await page.evaluate(
      ({ track, master, rate }) =>
        window.SonvaleAudio.renderEngine(0.5, rate, async (engine) => {
          engine.setGlobalVolume(master); // before the context exists: remembered
          await engine.ensureReady();
          await engine.addTrack('tone_528', { volume: track });
        }),
      { track, master, rate: RATE },
    );
    const clamp = (v: number) => Math.min(1, Math.max(0, v));
    expect(peak(samples)).toBeCloseTo(clamp(track) * clamp(master), 3);
  });
});

describe('noise', () => {
  async function noise(color: string) {
    return page.evaluate(
      async ({ color, rate }) => {
        const kit = window.SonvaleAudio;
        const samples = await kit.renderEngine(2, rate, async (engine) => {
          engine.setGlobalVolume(1);
          await engine.ensureReady();
          await engine.addTrack(`noise_${color}`, { volume: 1 });
        });
        return { samples, power: await kit.powerSpectrum(samples, rate) };
      },
      { color, rate: RATE },
    );
  }

  it.each([
    ['white', 0, 1, 125, 16_000],
    ['pink', -3, 1, 125, 16_000],
    ['brown', -6, 3.5, 1_000, 8_000],
  ])('%s noise falls by about %s dB per octave and stays within ±%s', async (color, slope, bound, fromHz, toHz) => {
    const { samples, power } = await noise(color);
    expect(octaveSlope(power, RATE, fromHz, toHz)).toBeCloseTo(slope, 0);
    expect(peak(samples)).toBeLessThanOrEqual(bound);
    expect(rms(samples)).toBeGreaterThan(0.05);
  });

  it('makes buffers of two seconds at the context rate, white within [-1, 1)', async () => {
    const result = await page.evaluate(() => {
      const kit = window.SonvaleAudio;
      const context = new OfflineAudioContext(1, 128, 44_100);
      const white = kit.createNoiseBuffer(context, 'white').getChannelData(0);
      let min = Infinity;
      let max = -Infinity;
      for (const v of white) {
        min = Math.min(min, v);
        max = Math.max(max, v);
      }
      const a = kit.createNoiseBuffer(context, 'pink').getChannelData(0);
      const b = kit.createNoiseBuffer(context, 'pink').getChannelData(0);
      return { frames: white.length, min, max, differ: a.some((v, i) => v !== b[i]), tiny: kit.createNoiseBuffer(context, 'white', 0).length };
    });
    expect(result.frames).toBe(88_200);
    expect(result.min).toBeGreaterThanOrEqual(-1);
    expect(result.max).toBeLessThan(1);
    expect(result.differ).toBe(true);
    expect(result.tiny).toBe(1);
  });
});

describe('tremolo', () => {
  it.each([
    [0, 1],
    [0.5, 0.5],
    [1, 0],
    [2, 0],
  ])('depth %s swings a tone between its full level and %s of it', async (depth, floor) => {
    const samples = await page.evaluate(
      ({ depth, rate }) => {
        const sound = {
          id: 'trem',
          name: 'trem',
          category: 'Tone',
          source: { kind: 'oscillator' as const, waveform: 'sine' as const, frequencyHz: 1000, tremolo: { rateHz: 2, depth } },
          defaultVolume: 1,
        };
        return window.SonvaleAudio.renderEngine(
          1,
          rate,
          async (engine) => {
            engine.setGlobalVolume(1);
            await engine.ensureReady();
            await engine.addTrack('trem');
          },
          [sound],
        );
      },
      { depth, rate: RATE },
    );
    // The envelope in windows of two periods of the 1 kHz carrier.
    const span = 96;
    const envelope: number[] = [];
    for (let at = 0; at + span <= samples.length; at += span) envelope.push(peak(samples, at, at + span));
    expect(Math.max(...envelope)).toBeCloseTo(1, 1);
    expect(Math.min(...envelope)).toBeCloseTo(floor, 1);
    // The LFO starts at its base value and rises: the first quarter-second is the loud half.
    expect(rms(samples, 0, RATE / 4)).toBeGreaterThanOrEqual(rms(samples, RATE / 4, RATE / 2) - 1e-6);
  });
});
