import type { AddTrackOptions, Track, VariationMode, VariationPositions, VariationPosition } from '../audio';
import { ignore } from './cleanups';
import { variationOf } from './variation';

/** The engine operations the controller relies on; `AudioEngine` provides them. */
export interface MixerEngine {
  readonly playing: boolean;
  ensureReady(): Promise<void>;
  setPlaying(flag: boolean): Promise<void>;
  setGlobalVolume(volume: number): void;
  hasTrack(trackId: string): boolean;
  addTrack(soundId: string, options?: AddTrackOptions): Promise<Track>;
  removeTrack(trackId: string): void;
  setTrackVolume(trackId: string, volume: number): void;
  setTrackVariation(trackId: string, mode: VariationMode): void;
  trackLevel(trackId: string): number;
  variationPositions(): VariationPositions;
  carryVariations(positions: VariationPositions): void;
  /** Lets go of what the engine before this one handed over and this one does not use. */
  releaseHandedOverSounds(): void;
  dispose(): Promise<void>;
}

/** What the engine side reads of the mix, always as it stands now. */
export interface SyncedMix {
  readonly tracks: readonly Track[];
  readonly playing: boolean;
  /** The value the master gain plays at. */
  masterGain(): number;
}

/**
 * Holds the current audio engine and keeps it in step with the mix: primes it with the
 * mix's tracks, and remembers which track ids each engine was given, so tracks the mix
 * lost while an engine was loading can be taken out of it.
 */
export class EngineSync {
  engine!: MixerEngine;
  /** True once the current engine holds every track of the mix; false while a rebuild runs. */
  hasTracks = false;
  private readonly given = new WeakMap<MixerEngine, Set<string>>();
  /** Runs once, when an engine first opens its audio context. */
  onFirstContext: (() => void) | null = null;

  constructor(
    private readonly createEngine: () => MixerEngine,
    private readonly mix: SyncedMix,
  ) {}

  /**
   * Makes a fresh engine current (no audio context yet) and returns the one it replaces.
   * Each varying track goes on in the fresh engine from where its level stands now.
   */
  replaceEngine(): MixerEngine | undefined {
    const old = this.engine as MixerEngine | undefined;
    this.engine = this.createEngine();
    if (old) this.engine.carryVariations(old.variationPositions());
    this.given.set(this.engine, new Set());
    this.hasTracks = false;
    return old;
  }

  /** Opens the current engine's context (first time) and gives it every track of the mix. */
  async prime(): Promise<void> {
    const engine = this.engine;
    try {
      await engine.ensureReady();
      this.onFirstContext?.();
      this.onFirstContext = null;
      engine.setGlobalVolume(this.mix.masterGain());
      await this.bringInStep(engine);
    } catch (error) {
      await this.settle(engine);
      throw error;
    } finally {
      // An engine replaced meanwhile has no say over what its successor was handed.
      if (engine === this.engine) engine.releaseHandedOverSounds();
    }
    if (engine === this.engine) this.hasTracks = true;
  }

  /**
   * Puts the engine's context back to what the playing flag says after an operation failed
   * halfway: resuming it made the tracks added so far audible, and a paused panel must
   * mean silence.
   */
  private async settle(engine: MixerEngine): Promise<void> {
    await engine.setPlaying(this.mix.playing).catch(ignore);
  }

  /**
   * Makes the engine hold exactly the mix as it stands when this ends: tracks are added in
   * mix order, tracks the mix dropped meanwhile are taken out, and volumes changed
   * meanwhile are applied, so no sound goes on playing with no way to remove it.
   */
  async bringInStep(engine: MixerEngine): Promise<void> {
    const held = this.heldBy(engine);
    const tried = new Set<string>();
    for (;;) {
      const next = this.mix.tracks.find((track) => !tried.has(track.trackId) && !engine.hasTrack(track.trackId));
      if (!next) break;
      tried.add(next.trackId);
      await engine.addTrack(next.soundId, { trackId: next.trackId, volume: next.volume, variation: next.variation });
      held.add(next.trackId);
    }
    const inMix = new Set(this.mix.tracks.map((track) => track.trackId));
    for (const trackId of [...held]) {
      if (inMix.has(trackId)) continue;
      engine.removeTrack(trackId);
      held.delete(trackId);
    }
    for (const track of this.mix.tracks) {
      engine.setTrackVolume(track.trackId, track.volume);
      engine.setTrackVariation(track.trackId, variationOf(track));
    }
  }

  /**
   * A new mix replaces the old one (a preset): a track of a sound the old mix varied in
   * the same mode goes on from that track's level instead of starting over.
   */
  carryBySound(before: readonly Track[], after: readonly Track[]): void {
    const positions = this.engine.variationPositions();
    const carried = new Map<string, VariationPosition>();
    for (const track of after) {
      const previous = before.find((old) => old.soundId === track.soundId);
      const position = previous && positions.get(previous.trackId);
      if (position && position.plan.mode === variationOf(track)) carried.set(track.trackId, position);
    }
    this.engine.carryVariations(carried);
  }

  /** Loads a new track of the sound into the current engine; returns it with that engine. */
  async addNewTrack(soundId: string): Promise<{ track: Track; engine: MixerEngine }> {
    const engine = this.engine;
    let track: Track;
    try {
      track = await engine.addTrack(soundId);
    } catch (error) {
      // Priming just before may have resumed the context for a paused mix.
      await this.settle(engine);
      throw error;
    }
    this.heldBy(engine).add(track.trackId);
    return { track, engine };
  }

  /** A rebuild that finished while `engine` loaded a sound built its own engine without it. */
  async catchUp(engine: MixerEngine): Promise<void> {
    if (engine !== this.engine && this.hasTracks) await this.bringInStep(this.engine);
  }

  removeTrack(trackId: string, engine: MixerEngine = this.engine): void {
    engine.removeTrack(trackId);
    this.heldBy(engine).delete(trackId);
  }

  private heldBy(engine: MixerEngine): Set<string> {
    let held = this.given.get(engine);
    if (!held) {
      held = new Set();
      this.given.set(engine, held);
    }
    return held;
  }
}
