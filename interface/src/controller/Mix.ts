import { clampVolume, type Track, type VariationMode } from '../audio';
import { ignore } from './cleanups';
import type { Clock } from './clock';
import { EngineRebuild, type IdleWait } from './EngineRebuild';
import { EngineSync, type MixerEngine } from './EngineSync';
import { DEFAULT_GLOBAL_VOLUME } from './stateDocument';
import type { ChangeNotices } from './types';
import { withVariation } from './variation';

/** A master volume at or below this counts as muted, for the tray as for the window. */
export const MUTED_VOLUME = 0.0001;

export function isMuted(volume: number): boolean {
  return volume <= MUTED_VOLUME;
}

/**
 * The user's mix (its tracks, the playing flag and the master volume) and the operations
 * on it, each carried into the audio engine as well as into the mix.
 */
export class Mix {
  tracks: Track[] = [];
  playing = false;
  globalVolume = DEFAULT_GLOBAL_VOLUME;
  /** The last master volume above muted; unmuting goes back to it. */
  lastAudibleVolume = DEFAULT_GLOBAL_VOLUME;
  /** Counts the plays and pauses that have gone ahead to the engine (a rebuild reads it). */
  playRequests = 0;
  readonly sync: EngineSync;
  readonly rebuild: EngineRebuild;

  /** Share of `globalVolume` the master gain plays at; below 1 only during the sleep fade. */
  private fadeFactor = 1;
  private readonly pendingAdds = new Map<string, Promise<void>>();
  /** Counts replacements of the whole mix (a clear, a preset); an add begun before one is void. */
  private generation = 0;
  private disposed = false;

  constructor(
    createEngine: () => MixerEngine,
    clock: Clock,
    private readonly notices: ChangeNotices,
  ) {
    this.sync = new EngineSync(createEngine, this);
    this.rebuild = new EngineRebuild(clock, this.sync, this);
  }

  masterGain(): number {
    return this.globalVolume * this.fadeFactor;
  }

  setPlayingFlag(flag: boolean): void {
    if (this.playing === flag) return;
    this.playing = flag;
    this.notices.changed();
  }

  private setTracks(tracks: Track[]): void {
    this.tracks = tracks;
    this.notices.stateChanged();
    this.notices.changed();
  }

  /**
   * Takes the stored volume and mix, without notices: the caller announces the whole state.
   * Volumes edited by hand beyond 0..1 are taken as the nearest end.
   */
  restore(globalVolume: number, tracks: Track[]): void {
    this.globalVolume = clampVolume(globalVolume);
    if (!isMuted(this.globalVolume)) this.lastAudibleVolume = this.globalVolume;
    this.sync.engine.setGlobalVolume(this.masterGain());
    this.tracks = tracks.map((track) => ({ ...track, volume: clampVolume(track.volume) }));
  }

  /** Sounds started before the state arrived must not go on playing outside the mix. */
  afterRestore(): void {
    if (this.sync.hasTracks) this.sync.bringInStep(this.sync.engine).catch(ignore);
  }

  dispose(): void {
    this.disposed = true;
    this.rebuild.dispose();
    this.sync.engine?.dispose().catch(ignore);
  }

  // ---- Engine readiness ---------------------------------------------------------------

  /** Opens the engine's context (first time) and gives it every track of the mix. */
  async primeEngine(): Promise<void> {
    await this.rebuild.waitForIdle();
    await this.sync.prime();
  }

  /** Plays or pauses the mix, priming the engine first when it lacks the mix. */
  setMixPlaying(flag: boolean): Promise<void> {
    return this.play(flag, this.rebuild.idleWait());
  }

  /** Pauses the mix unless `wanted` has turned false by the moment the engine would be suspended. */
  pauseIfWanted(wanted: () => boolean): Promise<void> {
    return this.play(false, this.rebuild.idleWait(), wanted);
  }

  /** `setMixPlaying` as a step of a larger operation, waiting within that operation's limit. */
  private async play(flag: boolean, wait: IdleWait, wanted: () => boolean = () => true): Promise<void> {
    await wait();
    if (!wanted()) return;
    this.playRequests++;
    if (!this.sync.hasTracks) {
      try {
        await this.sync.prime();
      } catch (error) {
        // A pause silences the engine whatever it came to hold; a failed play stays paused.
        if (flag) throw error;
      }
    }
    if (!wanted()) return;
    await this.sync.engine.setPlaying(flag);
    this.setPlayingFlag(flag);
  }

  togglePlay(): Promise<void> {
    return this.setMixPlaying(!this.playing).catch(ignore);
  }

  /** The platform may have suspended the context while the window was away. */
  resumeOnReturn(): void {
    if (!this.playing || this.rebuild.rebuilding) return;
    this.sync.engine.ensureReady().catch(ignore);
  }

  /** Scales the master gain to a share of the user's volume (the sleep timer's fade). */
  setFadeFactor(factor: number): void {
    this.fadeFactor = factor;
    this.sync.engine.setGlobalVolume(this.masterGain());
  }

  // ---- Tracks ---------------------------------------------------------------------------

  /** Adds a sound at the front of the mix and plays; a sound already in the mix just plays. */
  addSound(soundId: string): Promise<void> {
    // A second request for a sound still loading joins the first, so the mix keeps one track of it.
    const pending = this.pendingAdds.get(soundId);
    if (pending) return pending;
    const operation: Promise<void> = this.runAddSound(soundId)
      .catch(ignore)
      .finally(() => {
        if (this.pendingAdds.get(soundId) === operation) this.pendingAdds.delete(soundId);
      });
    this.pendingAdds.set(soundId, operation);
    return operation;
  }

  private async runAddSound(soundId: string): Promise<void> {
    const wasPlaying = this.playing;
    const generation = this.generation;
    const wait = this.rebuild.idleWait();
    await wait();
    if (generation !== this.generation) return;
    if (this.tracks.some((track) => track.soundId === soundId)) {
      if (!this.playing) await this.play(true, wait);
      return;
    }
    if (!this.sync.hasTracks) await this.sync.prime();
    const { track, engine } = await this.sync.addNewTrack(soundId);
    if (this.disposed) return;
    if (generation !== this.generation || this.tracks.some((other) => other.soundId === soundId)) {
      // The mix was replaced while the sound loaded, or holds the sound already.
      this.sync.removeTrack(track.trackId, engine);
      return;
    }
    this.setTracks([track, ...this.tracks]);
    await this.sync.catchUp(engine);
    if (!wasPlaying) await this.play(true, wait);
  }

  /**
   * Takes a track out of the mix at once; playing goes on even with an empty mix. The
   * engine loses it too even while it lacks part of the mix, so nothing shown as removed
   * goes on sounding.
   */
  removeFromMix(trackId: string): void {
    this.sync.removeTrack(trackId);
    if (!this.tracks.some((track) => track.trackId === trackId)) return;
    this.setTracks(this.tracks.filter((track) => track.trackId !== trackId));
  }

  updateVolume(trackId: string, volume: number): void {
    const value = Number.isFinite(volume) ? volume : 0;
    if (!this.tracks.some((track) => track.trackId === trackId)) return;
    this.setTracks(this.tracks.map((track) => (track.trackId === trackId ? { ...track, volume: value } : track)));
    this.sync.engine.setTrackVolume(trackId, value);
  }

  /** Changes how a track's level moves; it moves on from where it is. */
  setVariation(trackId: string, mode: VariationMode): void {
    if (!this.tracks.some((track) => track.trackId === trackId)) return;
    this.setTracks(this.tracks.map((track) => (track.trackId === trackId ? withVariation(track, mode) : track)));
    this.sync.engine.setTrackVariation(trackId, mode);
  }

  /** The share of its slider's level a track plays at now. */
  trackLevel(trackId: string): number {
    return this.sync.engine?.trackLevel(trackId) ?? 1;
  }

  setMasterVolume(volume: number): void {
    const value = clampVolume(volume);
    if (!isMuted(value)) this.lastAudibleVolume = value;
    if (value !== this.globalVolume) {
      this.globalVolume = value;
      this.notices.stateChanged();
      this.notices.changed();
    }
    this.sync.engine.setGlobalVolume(this.masterGain());
  }

  /** Mutes, or unmutes to the last audible volume, as the tray's mute item does. */
  toggleMute(): void {
    this.setMasterVolume(isMuted(this.globalVolume) ? this.lastAudibleVolume : 0);
  }

  clearMix(): void {
    for (const track of this.tracks) this.sync.removeTrack(track.trackId);
    this.replaced();
    this.setTracks([]);
    if (this.playing) this.setMixPlaying(false).catch(ignore);
  }

  /** Adds still under way belong to the mix that is going: they drop their tracks. */
  private replaced(): void {
    this.generation++;
    this.pendingAdds.clear();
  }

  /**
   * Replaces the whole mix (a preset's tracks) and plays it from the start of its sounds
   * (or leaves it paused when `play` is false); an empty mix pauses.
   */
  async replaceMix(tracks: Track[], play = true): Promise<void> {
    const wait = this.rebuild.idleWait();
    await wait();
    this.sync.carryBySound(this.tracks, tracks);
    for (const track of this.tracks) this.sync.removeTrack(track.trackId);
    this.replaced();
    this.setTracks(tracks);
    if (tracks.length > 0) await this.rebuild.rebuild();
    await this.play(play && tracks.length > 0, wait);
  }
}
