// The living mix's level plans, run for hours of simulated time from fixed seeds: what a
// listener is promised of each mode holds for every run, not on average.
import { describe, expect, it } from 'vitest';
import { LevelPlan, seededRandom, type LevelSegment, type VariationMode } from '../../src/audio';

const HOURS = 6;
const STEP_S = 0.1;
const SEEDS = [1, 2024, 987654321];
const decibels = (gain: number) => 20 * Math.log10(gain);

function segmentsOf(plan: LevelPlan, seconds: number): LevelSegment[] {
  const segments = [];
  for (let segment = plan.segmentAt(0); segment.start < seconds; segment = plan.segmentAt(segment.end)) {
    segments.push(segment);
    if (segment.end === Infinity) break;
  }
  return segments;
}

/** The level sampled every 0.1 s, with the steepest change between samples (dB/s). */
function run(mode: VariationMode, seed: number, startGain = 1) {
  const seconds = HOURS * 3600;
  const plan = new LevelPlan(mode, seededRandom(seed), { time: 0, gain: startGain });
  const segments = segmentsOf(new LevelPlan(mode, seededRandom(seed), { time: 0, gain: startGain }), seconds);
  const gains = new Float64Array(Math.round(seconds / STEP_S));
  for (let i = 0; i < gains.length; i++) gains[i] = plan.gainAt(i * STEP_S);
  let steepest = 0;
  for (let i = 1; i < gains.length; i++) {
    if (gains[i] > 0 && gains[i - 1] > 0) steepest = Math.max(steepest, Math.abs(decibels(gains[i]) - decibels(gains[i - 1])) / STEP_S);
  }
  return { gains, segments, steepest };
}

// Spread into Math.min, hours of samples would overflow the stack.
const lowest = (values: Float64Array) => values.reduce((a, b) => Math.min(a, b), Infinity);
const highest = (values: Float64Array) => values.reduce((a, b) => Math.max(a, b), -Infinity);
const share = (gains: Float64Array, test: (gain: number) => boolean) => gains.filter(test).length / gains.length;
const mean = (values: ArrayLike<number>) => Array.from(values).reduce((sum, value) => sum + value, 0) / values.length;
const lengths = (segments: LevelSegment[]) => segments.map((segment) => segment.end - segment.start);

describe.each(SEEDS)('seed %i, six hours', (seed) => {
  it('steady stays at the slider\'s level', () => {
    const { gains, segments } = run('steady', seed);
    expect(lowest(gains)).toBe(1);
    expect(highest(gains)).toBe(1);
    expect(segments).toHaveLength(1);
  });

  it('swell moves below the slider: mostly the top 6 dB, at times to 12 dB under, never faster than 3 dB/s', () => {
    const { gains, segments, steepest } = run('swell', seed);
    expect(highest(gains)).toBeLessThanOrEqual(1);
    expect(decibels(lowest(gains))).toBeGreaterThanOrEqual(-12 - 1e-9);
    expect(share(gains, (gain) => decibels(gain) >= -6)).toBeGreaterThan(0.75);
    // It does go deep now and then: below 9 dB under in every hour.
    for (let hour = 0; hour < HOURS; hour++) {
      const inHour = gains.subarray((hour * 3600) / STEP_S, ((hour + 1) * 3600) / STEP_S);
      expect(decibels(lowest(inHour))).toBeLessThan(-9);
    }
    expect(steepest).toBeLessThanOrEqual(3);
    // Each move takes tens of seconds; the mean sits about 4 dB under the slider.
    for (const length of lengths(segments)) expect(length).toBeGreaterThanOrEqual(10), expect(length).toBeLessThanOrEqual(40);
    const meanDb = mean(Array.from(gains, decibels));
    expect(meanDb).toBeGreaterThan(-5);
    expect(meanDb).toBeLessThan(-3);
  });

  it('comes and goes: present 20-90 s, away 15-120 s, fades of 3-8 s, present first', () => {
    const { gains, segments } = run('comeAndGo', seed);
    expect(highest(gains)).toBe(1);
    expect(lowest(gains)).toBe(0);
    expect(segments[0]).toMatchObject({ start: 0, from: 1, to: 1 });
    const present = segments.filter((s) => s.from === 1 && s.to === 1);
    const away = segments.filter((s) => s.from === 0 && s.to === 0);
    const fades = segments.filter((s) => s.from !== s.to);
    expect(present.length + away.length + fades.length).toBe(segments.length);
    // The last segment may run past the six hours; its length is whole all the same.
    for (const length of lengths(present)) expect(length).toBeGreaterThanOrEqual(20), expect(length).toBeLessThanOrEqual(90);
    for (const length of lengths(away)) expect(length).toBeGreaterThanOrEqual(15), expect(length).toBeLessThanOrEqual(120);
    for (const length of lengths(fades)) expect(length).toBeGreaterThanOrEqual(3), expect(length).toBeLessThanOrEqual(8);
    // Every fade goes all the way: in from silence or out to it.
    for (const fade of fades) expect([fade.from, fade.to].sort()).toEqual([0, 1]);
    // Heard a little under half the time: 55 s present and two 5.5 s fades in 133.5 s.
    expect(mean(gains)).toBeGreaterThan(0.38);
    expect(mean(gains)).toBeLessThan(0.52);
  });
});

describe('a mode chosen while the track is at another level starts from there', () => {
  it.each([
    ['steady', 0, 'glides up to the slider within 3 s'],
    ['steady', 0.5, 'glides up to the slider within 3 s'],
    ['comeAndGo', 0.3, 'fades up and is present'],
    ['swell', 0, 'fades up into its range'],
  ] as const)('%s from %f %s', (mode, from, _) => {
    const plan = new LevelPlan(mode, seededRandom(7), { time: 100, gain: from });
    expect(plan.gainAt(100)).toBe(from);
    expect(plan.gainAt(100.05)).toBeGreaterThan(from);
    expect(plan.gainAt(100.05) - from).toBeLessThan(0.01);
    const settled = plan.gainAt(108);
    if (mode === 'swell') expect(decibels(settled)).toBeGreaterThanOrEqual(-12);
    else expect(settled).toBe(1);
    if (mode === 'steady') expect(plan.gainAt(103)).toBe(1);
    if (mode === 'comeAndGo') expect(Math.min(...[110, 115, 120].map((t) => plan.gainAt(t)))).toBe(1);
  });

  it('the same seed gives the same plan, another seed another', () => {
    const levels = (seed: number) => [10, 100, 1000].map((t) => new LevelPlan('swell', seededRandom(seed), { time: 0, gain: 1 }).gainAt(t));
    expect(levels(5)).toEqual(levels(5));
    expect(levels(5)).not.toEqual(levels(6));
  });
});
