// An engine that keeps its tracks in a map instead of an audio graph, with loads that can
// be delayed (on the fake clock) or made to fail, and a log of every master-gain value.
import {
  LevelPlan,
  clampVolume,
  seededRandom,
  type AddTrackOptions,
  type Track,
  type VariationMode,
  type VariationPosition,
  type VariationPositions,
} from '../../../src/audio';
import { SOUNDS } from '../../../src/catalogue';
import type { MixerEngine } from '../../../src/controller';

export interface LoadRules {
  /** Milliseconds a sound's load takes; 0 when absent. */
  delayMs: Map<string, number>;
  /** Sounds whose load fails. */
  failing: Set<string>;
  /** Milliseconds an engine takes to close its context. */
  disposeDelayMs?: number;
}

let nextId = 1;

function positionFor(mode: VariationMode, carried: VariationPosition | undefined): VariationPosition | null {
  if (mode === 'steady') return null;
  if (carried?.plan.mode === mode) return carried;
  return { plan: new LevelPlan(mode, seededRandom(nextId++), { time: 0, gain: 1 }), at: 0 };
}

export class FakeEngine implements MixerEngine {
  ready = false;
  contextsCreated = 0;
  disposed = false;
  masterGain = 0.6;
  readonly gainLog: number[] = [];
  readonly tracks = new Map<string, { soundId: string; volume: number }>();
  /** The varying tracks' positions (real plans), started here or taken over. */
  readonly varying = new Map<string, VariationPosition>();
  /** Positions handed over by the previous engine. */
  readonly carried = new Map<string, VariationPosition>();
  readonly log: string[] = [];
  private isPlaying = false;
  contextRunning = false;

  constructor(private readonly rules: LoadRules) {}

  get playing(): boolean {
    return this.isPlaying;
  }

  async ensureReady(): Promise<void> {
    if (!this.ready) this.contextsCreated++;
    this.ready = true;
    this.contextRunning = true;
    this.log.push('ensureReady');
  }

  async setPlaying(flag: boolean): Promise<void> {
    this.isPlaying = flag;
    if (this.ready) this.contextRunning = flag;
    this.log.push(`setPlaying:${flag}`);
  }

  setGlobalVolume(volume: number): void {
    this.masterGain = clampVolume(volume);
    this.gainLog.push(this.masterGain);
  }

  hasTrack(trackId: string): boolean {
    return this.tracks.has(trackId);
  }

  async addTrack(soundId: string, options: AddTrackOptions = {}): Promise<Track> {
    const sound = SOUNDS.find((candidate) => candidate.id === soundId);
    if (!sound) throw new Error(`Unknown sound: ${soundId}`);
    if (!this.ready) throw new Error('Audio engine not ready. Call ensureReady() first.');
    const trackId = options.trackId ?? `engine-track-${nextId++}`;
    this.tracks.delete(trackId);
    this.log.push(`addTrack:${soundId}`);
    const wait = this.rules.delayMs.get(soundId) ?? 0;
    if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait));
    else await Promise.resolve();
    if (this.rules.failing.has(soundId)) throw new Error(`Failed to load audio: ${soundId} (404)`);
    const volume = Math.fround(clampVolume(options.volume ?? sound.defaultVolume));
    this.tracks.set(trackId, { soundId, volume });
    this.vary(trackId, options.variation ?? 'steady', this.carried.get(trackId));
    this.carried.delete(trackId);
    return { trackId, soundId, name: sound.name, volume };
  }

  releaseHandedOverSounds(): void {
    this.log.push('releaseHandedOverSounds');
  }

  removeTrack(trackId: string): void {
    this.varying.delete(trackId);
    if (this.tracks.delete(trackId)) this.log.push(`removeTrack:${trackId}`);
  }

  setTrackVolume(trackId: string, volume: number): void {
    const track = this.tracks.get(trackId);
    if (track) track.volume = Math.fround(clampVolume(volume));
  }

  setTrackVariation(trackId: string, mode: VariationMode): void {
    if (!this.tracks.has(trackId) || (this.varying.get(trackId)?.plan.mode ?? 'steady') === mode) return;
    this.vary(trackId, mode, undefined);
  }

  private vary(trackId: string, mode: VariationMode, carried: VariationPosition | undefined): void {
    const position = positionFor(mode, carried);
    if (position) this.varying.set(trackId, position);
    else this.varying.delete(trackId);
  }

  trackLevel(trackId: string): number {
    const position = this.varying.get(trackId);
    return position ? position.plan.gainAt(position.at) : 1;
  }

  variationPositions(): VariationPositions {
    return new Map([...this.carried, ...this.varying]);
  }

  carryVariations(positions: VariationPositions): void {
    for (const [trackId, position] of positions) this.carried.set(trackId, position);
  }

  async dispose(): Promise<void> {
    if (this.rules.disposeDelayMs) await new Promise((resolve) => setTimeout(resolve, this.rules.disposeDelayMs));
    this.tracks.clear();
    this.varying.clear();
    this.ready = false;
    this.contextRunning = false;
    this.disposed = true;
    this.log.push('dispose');
  }
}
