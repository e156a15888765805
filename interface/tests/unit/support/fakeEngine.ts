// An engine that keeps its tracks in a map instead of an audio graph, with loads that can
// be delayed (on the fake clock) or made to fail, and a log of every master-gain value.
import { clampVolume, type AddTrackOptions, type Track } from '../../../src/audio';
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

export class FakeEngine implements MixerEngine {
  ready = false;
  contextsCreated = 0;
  disposed = false;
  masterGain = 0.6;
  readonly gainLog: number[] = [];
  readonly tracks = new Map<string, { soundId: string; volume: number }>();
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
    return { trackId, soundId, name: sound.name, volume };
  }

  releaseHandedOverSounds(): void {
    this.log.push('releaseHandedOverSounds');
  }

  removeTrack(trackId: string): void {
    if (this.tracks.delete(trackId)) this.log.push(`removeTrack:${trackId}`);
  }

  setTrackVolume(trackId: string, volume: number): void {
    const track = this.tracks.get(trackId);
    if (track) track.volume = Math.fround(clampVolume(volume));
  }

  async dispose(): Promise<void> {
    if (this.rules.disposeDelayMs) await new Promise((resolve) => setTimeout(resolve, this.rules.disposeDelayMs));
    this.tracks.clear();
    this.ready = false;
    this.contextRunning = false;
    this.disposed = true;
    this.log.push('dispose');
  }
}
