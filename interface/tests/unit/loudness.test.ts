import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { crossfadeChannel, hasSeamStep, integratedLoudness, matchingGain, REFERENCE_LOUDNESS_LUFS } from '../../src/audio';
import { crossfadeLength } from '../../src/audio/loopSeam';

/** A 1 kHz sine whose level (peak, dBFS) changes from stretch to stretch: [dBFS, seconds][]. */
function sineStretches(stretches: [number, number][], sampleRate: number): Float32Array {
  const total = stretches.reduce((sum, [, seconds]) => sum + Math.round(seconds * sampleRate), 0);
  const samples = new Float32Array(total);
  let offset = 0;
  for (const [dbfs, seconds] of stretches) {
    const amplitude = Math.pow(10, dbfs / 20);
    const count = Math.round(seconds * sampleRate);
    for (let i = 0; i < count; i++) samples[offset + i] = amplitude * Math.sin((2 * Math.PI * 1000 * (offset + i)) / sampleRate);
    offset += count;
  }
  return samples;
}

const work = mkdtempSync(join(tmpdir(), 'sonvale-loudness-'));
afterAll(() => rmSync(work, { recursive: true, force: true }));

/** A WAV file made by sox (32-bit float), read back as its channels. */
function soxSound(effects: string[], channels: number, sampleRate: number): Float32Array[] {
  const path = join(work, 'sound.wav');
  execFileSync('sox', ['-n', '-r', String(sampleRate), '-c', String(channels), '-e', 'floating-point', '-b', '32', path, ...effects]);
  const bytes = readFileSync(path);
  let offset = 12;
  while (bytes.toString('latin1', offset, offset + 4) !== 'data') offset += 8 + bytes.readUInt32LE(offset + 4);
  const size = bytes.readUInt32LE(offset + 4);
  const interleaved = new Float32Array(bytes.buffer.slice(bytes.byteOffset + offset + 8, bytes.byteOffset + offset + 8 + size));
  const frames = interleaved.length / channels;
  return Array.from({ length: channels }, (_, channel) => Float32Array.from({ length: frames }, (_, i) => interleaved[i * channels + channel]));
}

/** The loudness of a sound whose energy lies where K-weighting is flat: its mean square, weighted as the standard weighs. */
function flatBandLoudness(channels: Float32Array[]): number {
  let power = 0;
  for (const channel of channels) power += channel.reduce((sum, x) => sum + x * x, 0) / channel.length;
  return -0.691 + 10 * Math.log10(power);
}

describe('integrated loudness', () => {
  // The standard's own statement (a 0 dBFS 1 kHz sine in one channel reads −3.01 LKFS)
  // and the cases of EBU Tech 3341, whose stereo sines read their level in LUFS, gates included.
  const stereo = (samples: Float32Array) => [samples, samples];
  const tones: [string, Float32Array[], number, number][] = [
    ['0 dBFS 1 kHz sine, one channel', [sineStretches([[0, 5]], 48000)], 48000, -3.01],
    ['−23 dBFS stereo sine', stereo(sineStretches([[-23, 20]], 48000)), 48000, -23],
    ['−33 dBFS stereo sine', stereo(sineStretches([[-33, 20]], 48000)), 48000, -33],
    ['−23 dBFS at 44.1 kHz', stereo(sineStretches([[-23, 20]], 44100)), 44100, -23],
    ['−36/−23/−36 (relative gate)', stereo(sineStretches([[-36, 10], [-23, 60], [-36, 10]], 48000)), 48000, -23],
    ['−72/−36/−23/−36/−72 (both gates)', stereo(sineStretches([[-72, 10], [-36, 10], [-23, 60], [-36, 10], [-72, 10]], 48000)), 48000, -23],
    ['−26/−20/−26', stereo(sineStretches([[-26, 20], [-20, 20.1], [-26, 20]], 48000)), 48000, -23],
    ['silence then a −23 dBFS sine', stereo(sineStretches([[-Infinity, 30], [-23, 10]], 48000)), 48000, -23],
  ];
  it.each(tones)('%s', (_, channels, sampleRate, expected) => {
    expect(Math.abs(integratedLoudness(channels, sampleRate) - expected)).toBeLessThan(0.5);
  });

  // Noise made by sox, filtered to 250–600 Hz, where the K-weighting's gain stays within
  // 0.2 dB of 0: its loudness is its mean square.
  const noises: [string, string[], number, number][] = [
    ['white noise, −20 dB, mono, 48 kHz', ['synth', '20', 'whitenoise', 'sinc', '-t', '50', '250-600', 'gain', '-n', '-20'], 1, 48000],
    ['pink noise, −35 dB, stereo, 44.1 kHz', ['synth', '20', 'pinknoise', 'sinc', '-t', '50', '250-600', 'gain', '-n', '-35'], 2, 44100],
    ['brown noise, −8 dB, stereo, 22.05 kHz', ['synth', '20', 'brownnoise', 'sinc', '-t', '50', '250-600', 'gain', '-n', '-8'], 2, 22050],
  ];
  it.each(noises)('%s', (_, effects, channelCount, sampleRate) => {
    const channels = soxSound(effects, channelCount, sampleRate);
    expect(Math.abs(integratedLoudness(channels, sampleRate) - flatBandLoudness(channels))).toBeLessThan(0.5);
  });

  it('finds no loudness in silence, and leaves its gain at 1', () => {
    const silence = integratedLoudness([new Float32Array(48000)], 48000);
    expect(silence).toBe(-Infinity);
    expect(matchingGain(silence)).toBe(1);
  });

  it('brings a sound to the reference, within its limit', () => {
    expect(20 * Math.log10(matchingGain(REFERENCE_LOUDNESS_LUFS - 6))).toBeCloseTo(6, 6);
    expect(20 * Math.log10(matchingGain(REFERENCE_LOUDNESS_LUFS + 10))).toBeCloseTo(-10, 6);
    expect(20 * Math.log10(matchingGain(-90))).toBeCloseTo(24, 6);
  });
});

describe('loop seam', () => {
  const rate = 48000;
  const largestJump = (samples: Float32Array, from = 1, to = samples.length) => {
    let largest = 0;
    for (let i = from; i < to; i++) largest = Math.max(largest, Math.abs(samples[i] - samples[i - 1]));
    return largest;
  };

  it('finds a step where the end does not meet the start, and none in a clean loop', () => {
    // 440 whole periods in one second: the end leads straight into the start.
    const clean = sineStretches([[-6, 1]], rate).map((_, i) => 0.5 * Math.sin((2 * Math.PI * 440 * i) / rate));
    // Cut at a quarter period: the end stands at the crest, the start at zero.
    const stepped = Float32Array.from({ length: rate + rate / 1760 }, (_, i) => 0.5 * Math.sin((2 * Math.PI * 440 * i) / rate));
    expect(hasSeamStep([clean], rate)).toBe(false);
    expect(hasSeamStep([clean, stepped], rate)).toBe(true);
  });

  it('crossfades a stepped loop so that the seam jumps no more than the sound does elsewhere', () => {
    // A slow sine cut two thirds into a period, made by sox: a smooth sound whose end
    // stands far from its start.
    const [samples] = soxSound(['synth', '1.0133', 'sine', '50', 'gain', '-3'], 1, rate);
    expect(Math.abs(samples[0] - samples[samples.length - 1])).toBeGreaterThan(20 * largestJump(samples));
    expect(hasSeamStep([samples], rate)).toBe(true);
    const looped = crossfadeChannel(samples, crossfadeLength(samples.length, rate));
    expect(Math.abs(looped[0] - looped[looped.length - 1])).toBeLessThanOrEqual(largestJump(looped));
    expect(hasSeamStep([looped], rate)).toBe(false);
  });
});
