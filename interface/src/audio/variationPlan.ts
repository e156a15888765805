import type { RandomSource } from './randomSource';

/** How a track's level moves under the level its slider sets. */
export type VariationMode = 'steady' | 'swell' | 'comeAndGo';

/** The modes in the order a track cycles through them; steady first, the default. */
export const VARIATION_MODES: readonly VariationMode[] = ['steady', 'swell', 'comeAndGo'];

/** A stored mode; anything unknown plays steady. */
export function readVariationMode(value: unknown): VariationMode {
  return VARIATION_MODES.includes(value as VariationMode) ? (value as VariationMode) : 'steady';
}

/**
 * One stretch of a level plan: the gain (a share of the slider's level, 0..1) moves from
 * `from` to `to` between `start` and `end` (seconds of plan time; a last stretch may end
 * at Infinity). The move eases in and out as half a cosine, in decibels for the swell's
 * slow moves, in amplitude for fades that reach silence.
 */
export interface LevelSegment {
  start: number;
  end: number;
  from: number;
  to: number;
  curve: 'decibels' | 'amplitude';
}

// The swell stays within the top 6 dB most of the time and now and then goes deeper,
// down to 12 dB under the slider; each move takes tens of seconds. A half-cosine's
// steepest point is π/2 times its mean slope: 12 dB over 10 s peaks at 1.9 dB/s.
const SWELL_FLOOR_DB = -12;
const SWELL_SHALLOW_DB = -6;
const SWELL_DEEP_CHANCE = 0.15;
const SWELL_MOVE_S: Range = [10, 40];
// Comes and goes: present, a fade out, away in silence, a fade in.
const PRESENT_S: Range = [20, 90];
const AWAY_S: Range = [15, 120];
const FADE_S: Range = [3, 8];

type Range = readonly [number, number];

const toDecibels = (gain: number) => 20 * Math.log10(gain);
const toGain = (decibels: number) => 10 ** (decibels / 20);
const halfCosine = (u: number) => (1 - Math.cos(Math.PI * u)) / 2;

/** The gain a segment gives at plan time `t` (clamped to the segment). */
export function segmentGain(segment: LevelSegment, t: number): number {
  const { start, end, from, to } = segment;
  if (from === to || t <= start) return from;
  if (t >= end) return to;
  const eased = halfCosine((t - start) / (end - start));
  if (segment.curve === 'amplitude') return from + (to - from) * eased;
  const decibels = toDecibels(from) + (toDecibels(to) - toDecibels(from)) * eased;
  return toGain(decibels);
}

/**
 * A track's level over time for one mode, drawn from a random source as far ahead as
 * anyone asks. It starts at the level the track has when the mode is chosen and never
 * rises above 1 (the slider's level). `timescale` shortens every duration (test builds).
 */
export class LevelPlan {
  private readonly segments: LevelSegment[] = [];

  constructor(
    readonly mode: VariationMode,
    private readonly random: RandomSource,
    start: { time: number; gain: number },
    private readonly timescale = 1,
  ) {
    const gain = Math.min(1, Math.max(0, start.gain));
    this.segments.push(...this.opening(start.time, gain));
  }

  /** The gain at plan time `t`, drawing the plan on as far as `t`. */
  gainAt(t: number): number {
    return segmentGain(this.segmentAt(t), t);
  }

  /** The segment that holds plan time `t` (the first one for times before the plan). */
  segmentAt(t: number): LevelSegment {
    while (this.last().end <= t) this.segments.push(this.next(this.last()));
    let low = 0;
    let high = this.segments.length - 1;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (this.segments[middle].end <= t) low = middle + 1;
      else high = middle;
    }
    return this.segments[low];
  }

  /** Lets go of the segments that ended before plan time `t`. */
  forgetBefore(t: number): void {
    const done = this.segments.findIndex((segment) => segment.end > t);
    if (done > 0) this.segments.splice(0, done);
  }

  private last(): LevelSegment {
    return this.segments[this.segments.length - 1];
  }

  private seconds([low, high]: Range): number {
    return (low + (high - low) * this.random()) * this.timescale;
  }

  /** How the mode begins from the track's present level; none of it silences at once. */
  private opening(time: number, gain: number): LevelSegment[] {
    switch (this.mode) {
      case 'swell':
        return [this.swellMove(time, gain)];
      case 'comeAndGo':
        // Present first, at the slider's level, reached by a fade if the track was lower.
        if (gain >= 1) return [this.hold(time, 1, this.seconds(PRESENT_S))];
        return [this.fade(time, gain, 1)];
      default: {
        const rest = { start: time, end: Infinity, from: 1, to: 1, curve: 'amplitude' } as const;
        if (gain >= 1) return [rest];
        const glide = this.fade(time, gain, 1, FADE_S[0] * this.timescale);
        return [glide, { ...rest, start: glide.end }];
      }
    }
  }

  private next(previous: LevelSegment): LevelSegment {
    const time = previous.end;
    if (this.mode === 'swell') return this.swellMove(time, previous.to);
    // Comes and goes: a hold follows every fade; after a hold, a fade the other way.
    if (previous.from !== previous.to) {
      return this.hold(time, previous.to, this.seconds(previous.to > 0 ? PRESENT_S : AWAY_S));
    }
    return this.fade(time, previous.to, previous.to > 0 ? 0 : 1);
  }

  private swellMove(time: number, gain: number): LevelSegment {
    const deep = this.random() < SWELL_DEEP_CHANCE;
    const [low, high] = deep ? [SWELL_FLOOR_DB, SWELL_SHALLOW_DB] : [SWELL_SHALLOW_DB, 0];
    const target = toGain(low + (high - low) * this.random());
    // From below the floor (silence, after coming and going) the track fades up first.
    if (gain < toGain(SWELL_FLOOR_DB)) return this.fade(time, gain, target);
    return { start: time, end: time + this.seconds(SWELL_MOVE_S), from: gain, to: target, curve: 'decibels' };
  }

  private fade(time: number, from: number, to: number, duration = this.seconds(FADE_S)): LevelSegment {
    return { start: time, end: time + duration, from, to, curve: 'amplitude' };
  }

  private hold(time: number, gain: number, duration: number): LevelSegment {
    return { start: time, end: time + duration, from: gain, to: gain, curve: 'amplitude' };
  }
}
